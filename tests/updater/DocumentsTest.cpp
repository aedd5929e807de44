// Reading official documents: address rules, revision dates, archive members, the XML readers, parse's patterns
// and failures, figures (ambiguity, review requests, reviewed crops, recognition), and the built-in pack made again
// from the official documents. (curl itself runs in the end-to-end test.)
#include "PackBuilder.h"
#include "support/FixtureDocuments.h"
#include "support/Fixtures.h"
#include "support/Outcome.h"
#include "support/TestEnvironment.h"
#include "updater/ChildProcess.h"
#include "updater/TextRecognition.h"
#include "updater/UpdaterInternals.h"

#include <QGuiApplication>
#include <QTest>

using namespace OfficialUpdates;
using FD = FixtureDocuments;

class DocumentsTest : public QObject
{
    Q_OBJECT

    QList<QStringList> m_runs; // child processes started, program first
    const QByteArray m_red = FD::png(0xff0000), m_green = FD::png(0x00ff00), m_blue = FD::png(0x0000ff);
    const QUrl m_technician = FD::source("2026-2030 Technician Pool Feb 19 2026.docx");

    // Each row holds the inputs of f and, last, its expected result or failure ("format" and the like).
    template <typename F> static void check(const QString& rows, F f)
    {
        for (const QStringList& r : table(rows)) {
            QString got;
            const QString failure = outcome([&] { got = f(r); });
            QCOMPARE(r.first() + " → " + (failure.isEmpty() ? got : failure), r.first() + " → " + r.last());
        }
    }
    // A technician pool whose prompts mention Figure T1 (twice) and figure T-2, and an answer Figure T3, with a red,
    // a green and a blue image listed in that order (or as targets says); identify reads labels by image.
    Pack parseTechnician(const QMap<QByteArray, QStringList>& labels, const QMap<QString, QString>& crops = {},
                         const QList<QStringList>& targets = {})
    {
        QStringList lines = FD::edited(FD::poolLines("technician"), "T1A01", 1, "What is in Figure T1?");
        lines = FD::edited(FD::edited(lines, "T1A02", 1, "What is 3 in figure T-2?"), "T1A03", 1, "Figure T1 again?");
        const QByteArray data = FD::document(
            FD::edited(lines, "T1A04", 5, "D. As shown in Figure T3"),
            {{"media/image1.png", m_red}, {"media/image2.jpeg", m_green}, {"media/image3.png", m_blue}}, targets);
        return parse(data, m_technician, "technician", {{FD::sha256(data), crops}, {"other", {{"T2", "?"}}}},
                     [labels](const QByteArray& image) { return labels.value(image); });
    }
    // The figures of the first four questions, without their digests.
    static QString figures(const Pack& pack)
    {
        QStringList names;
        for (const Question& q : pack.pools.first().questions.mid(0, 4))
            names.append(q.figure ? q.figure->section('-', 0, -2) : "-");
        return names.join(' ');
    }

private slots:
    void initTestCase()
    {
        FD::isolateTemporaryFolder();
        setProcessObserver([this](const QString& program, const QStringList& arguments, double) {
            m_runs.append(QStringList{program} + arguments);
        });
    }
    void cleanupTestCase() { setProcessObserver({}); }
    void cleanup() { QCOMPARE(FD::leftoverDocuments(), QStringList()); }

    void addressesAndDatesFollowTheOfficialSite()
    {
        // href | base | the address, or the failure. Blanks and en dashes are escaped, and so are escapes.
        check(R"(
            /x/pool?a=1&amp;b=2                 | https://www.ncvec.org/i/p | https://www.ncvec.org/x/pool?a=1&b=2
            d/x.docx                            | https://ncvec.org/i/p     | https://www.ncvec.org/i/d/x.docx
            //ncvec.org/y                       | https://www.ncvec.org/    | https://www.ncvec.org/y
            http://ncvec.org/a b%20c–d          |                           | https://www.ncvec.org/a%20b%2520c%E2%80%93d
            https://example.com/x               | https://www.ncvec.org/    | format
            https://www.ncvec.org.example.com/x |                           | format
            https://evilncvec.org/x             |                           | format
            ftp://www.ncvec.org/x               |                           | format
            HTTPS://www.ncvec.org/x             |                           | format
            https://WWW.NCVEC.ORG/x             |                           | format
            //NCVEC.org/y                       | https://www.ncvec.org/    | format
            https://user@www.ncvec.org/x        |                           | format
            https://user:secret@www.ncvec.org/x |                           | format
            d/x.docx                            |                           | format
                                                |                           | format)",
              [](const QStringList& r) {
                  const auto base = r[1].isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(r[1]));
                  return officialURL(r[0], base).toString(QUrl::FullyEncoded);
              });
        m_runs.clear(); // download refuses another host before curl is started
        QCOMPARE(outcome([] { download(QUrl("https://example.com/x.docx")); }), "format");
        QCOMPARE(m_runs, QList<QStringList>());
        // file name | the revision date it carries (the last one), or the failure
        check(R"(
            Extra Pool Sept. 3, 2024.docx                 | 2024-09-03
            Released Jan 5 2023 Errata Dec 1 2025.docx    | 2025-12-01
            pool-january-31-2026.docx                     | 2026-01-31
            Pool Feb 31 2026.docx                         | 2026-02-31
            Pool March 0 2022.docx                        | format
            Pool March 32 2022.docx                       | format
            Pool March 7 1999 2023-2027.docx              | format)",
              [](const QStringList& r) { return revision(r[0]); });
    }

    // Documents and figures are named and recognised by their SHA-256 digest, cut to the bytes kept.
    void digestsAreSha256()
    {
        const QList<std::tuple<QByteArray, int, QString>> digests{
            {"", 32, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
            {"abc", 32, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
            {"abc", 4, "ba7816bf"},
            {QByteArray(1'000'000, 'a'), 32, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}};
        for (const auto& [bytes, kept, hex] : digests)
            QCOMPARE(sha256Hex(bytes, kept), hex);
        QByteArray document(3'000'017, Qt::Uninitialized);
        for (qsizetype i = 0; i < document.size(); ++i)
            document[i] = char((i * 2654435761u) >> 13);
        QCOMPARE(sha256Hex(document), FD::sha256(document));
    }

    void memberReadsOneArchiveMember()
    {
        // Zeros compress to almost nothing: a small archive whose members expand up to and past the size limit.
        QTemporaryDir dir;
        const QString archive = dir.filePath("members.docx");
        Fixtures::writeFile(archive, FD::archive({{"word/document.xml", "<a/>"},
                                                  {"word/empty", ""},
                                                  {"under", QByteArray(29'999'999, '\0')},
                                                  {"at", QByteArray(30'000'000, '\0')}}));
        // name | unzip started and what it gave: the bytes (zeros counted), or the failure
        check(
            R"(
            word/document.xml    | unzip <a/>
            word/empty           | unzip
            word/missing.xml     | unzip format
            under                | unzip 29999999 zeros
            at                   | unzip format
            ../word/document.xml | format
            word/../../etc/hosts | format
            word/media/a..png    | format
            /etc/hosts           | format)",
            [&](const QStringList& r) {
                m_runs.clear();
                QByteArray bytes;
                const QString failure = outcome([&] { bytes = member(archive, r[0]); });
                const bool unzip = m_runs == QList<QStringList>{{"/usr/bin/unzip", "-p", archive, r[0]}};
                const QString got = bytes.count('\0') ? QString::number(bytes.size()) + " zeros" : QString(bytes);
                return QStringList{unzip ? "unzip" : m_runs.isEmpty() ? "" : "?", failure, got}.join(' ').simplified();
            });
    }

    void xmlReadersTakeTextRunsAndEmbeddedImages()
    {
        // the body of word/document.xml | its lines, joined with "/"
        check(R"(
            <w:p><w:t>T1A01</w:t><w:t xml:space="preserve"> </w:t><w:r><w:t>(C)</w:t></w:r></w:p>  | T1A01 (C)
            <w:p><w:t>A.</w:t><w:br/><w:t>B.</w:t></w:p><w:p/><w:p><w:t>C.</w:t></w:p>           | A.\nB.//C.
            <w:p><w:instrText>x</w:instrText><w:t>kept</w:t><w:delText>x</w:delText><v:t>x</v:t>x</w:p> | kept
            <w:p><w:t>&nbsp;</w:t></w:p>                                                             | format
            <w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:rPr><w:sz w:val="2"/></w:rPr><w:t>x</w:t></w:r></w:p> | x
            <w:p><w:rPr><w:t>in</w:t></w:rPr><w:rPr> </w:rPr><w:t>out</w:t></w:p>                  | inout
            <w:p><w:rPr><w:rPrChange><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr><w:t>y</w:t></w:p> | y
            <w:p><w:rPr><!-- </w:rPr> --></w:rPr><w:t>z</w:t><w:rPr><w:b/></w:rPr></w:p>           | z
            <w:p><w:rPr>&nbsp;</w:rPr></w:p>                                                       | format
            <w:p><w:rPr><w:b></w:rPr></w:p>                                                       | format
            <w:p><w:rPr><w:b a="1" a="2"/></w:rPr></w:p>                                          | format
            <w:p><w:rPr><w:b a=1/></w:rPr></w:p>                                                  | format
            <w:p><w:rPr><w:b a="<"/></w:rPr></w:p>                                                | format
            <w:p><w:rPr><w:b a='1' c = "2" /><w:i></w:i></w:rPr><w:t>w</w:t></w:p>                | w
            <w:p></w:t>                                                                              | format)",
              [](const QStringList& r) {
                  return readParagraphs(("<w:document><w:body>" + r[0] + "</w:body></w:document>").toUtf8()).join('/');
              });
        const QString image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
        QCOMPARE(readRelationships(FD::relationshipsXml({{"media/image2.png"},
                                                         {"media/linked.png", image, "External"},
                                                         {"../media/up.png"},
                                                         {"media/x.png", image.chopped(5) + "hyperlink"},
                                                         {"media/image1.jpeg", image, "Internal"},
                                                         {"media/image2.png"}})),
                 (QStringList{"media/image2.png", "media/image1.jpeg", "media/image2.png"}));
        QCOMPARE(readRelationships("<r><Relationship Target=\"media/a.png\"/></r>"), QStringList());
        // Text that is not well-formed, and entities from outside the part, are refused by both readers.
        for (const QByteArray& bad : {QByteArray("<a>"), QByteArray(),
                                      QByteArray("<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/hosts\">]><a>&e;</a>")})
            QCOMPARE(outcome([&] { readParagraphs(bad); }) + outcome([&] { readRelationships(bad); }), "formatformat");
    }

    void parseGivesOneValidatedPoolOrFails()
    {
        QStringList lines = FD::poolLines("technician");
        // Headings before the questions count; a syllabus line that looks like a question is not searched.
        lines[0] = "SUBELEMENT T1 – OLD\nSUBELEMENT T0 - SAFETY [2 Exam Questions]\nT9Z99 (A) so it seems\nA. a\n~~";
        lines = FD::edited(FD::edited(lines, "T1A02", 0, "T1A02 (C)"), "T1A03", 0, "T1A03 (A) \t [97.3(a)(4)] \u00a0");
        lines = FD::edited(FD::edited(lines, "T1A04", 0, "T1A04(D)"), "T1A04", 1, "  First line\nsecond line  ");
        lines = FD::edited(FD::edited(lines, "T1A04", 2, "A.   spaced   "), "T2A01", -1, "~~\nSUBELEMENT T2: RULES");
        const QByteArray data = FD::document(lines);
        const Pack pack = parse(data, m_technician, "technician");
        QCOMPARE(pack.pools.size(), 1);
        const Pool& p = pack.pools.first();
        QCOMPARE(QStringList({p.id, p.name, QString::number(p.examCount), QString::number(p.passCount), p.validFrom,
                              p.validUntil, p.revision, p.documentHash.value_or(""), p.source}),
                 QStringList({"technician-2026-2026-02-19-" + FD::sha256(data).left(8), "Technician", "35", "26",
                              "2026-07-01", "2030-07-01", "2026-02-19", FD::sha256(data),
                              m_technician.toString(QUrl::FullyEncoded)}));
        QCOMPARE(p.topics, (QMap<QString, QString>{{"T0", "SAFETY"}, {"T1", "COMMISSION’S RULES"}, {"T2", "RULES"}}));
        QStringList questions;
        for (const Question& q : p.questions.mid(0, 4))
            questions.append(QStringList{q.id, q.group, QString::number(q.correct), q.reference, q.prompt,
                                         q.answers.join('/'), q.figure.value_or("-")}
                                 .join('|'));
        QCOMPARE(questions.join('\n').replace("Answer ", "").replace(" of T1A0", ""),
                 "T1A01|T1A|1|[97.1]|What is T1A01?|A1/B1/C1/D1|-\nT1A02|T1A|2||What is T1A02?|A2/B2/C2/D2|-\n"
                 "T1A03|T1A|0|[97.3(a)(4)]|What is T1A03?|A3/B3/C3/D3|-\n"
                 "T1A04|T1A|3||First line\nsecond line|spaced/B4/C4/D4|-");
        QCOMPARE(p.questions.size(), 350);
        QVERIFY(parse(data, m_technician, "technician") == pack); // the same every time

        // level | file name | name, counts, period and revision; or the failure
        check(R"(
            general | General 2023-2027 Feb 4 2026.docx | General 35 26 2023-07-01 2027-07-01 2026-02-04
            extra   | 2024–2028 Extra Mar 7 2024.docx   | Amateur Extra 50 37 2024-07-01 2028-07-01 2024-03-07
            general | General 2023-2028 Feb 4 2026.docx | format
            general | General 2023-2026 Feb 4 2026.docx | format
            general | General Feb 4 2026.docx           | format
            general | General 2023-2027.docx            | format)",
              [](const QStringList& r) {
                  const Pool p = parse(FD::document(FD::poolLines(r[0])), FD::source(r[1]), r[0]).pools.first();
                  return QStringList{
                      p.name,    QString::number(p.examCount), QString::number(p.passCount), p.validFrom, p.validUntil,
                      p.revision}
                      .join(' ');
              });

        // Broken questions fail with format, pools that break the pack rules as invalid, damaged parts with format.
        lines = FD::poolLines("technician");
        const QByteArray text = FD::documentXml(lines), rels = FD::relationshipsXml({});
        const QList<std::pair<QByteArray, QString>> rows{
            {FD::document(FD::edited(lines, "T1B03", 3, "B) Answer B")), "format"},
            {FD::document(FD::edited(FD::edited(lines, "T1C04", 3, "C. x"), "T1C04", 4, "B. y")), "format"},
            {FD::document(FD::edited(lines, "T1D05", 5, "D. x\nD. A second D")), "format"},
            {FD::document(FD::edited(lines, "T1A01", 0, "T1A01 [97.1]")), "format"},
            {FD::document(FD::poolLines("extra")), "invalid"},
            {FD::document(FD::edited(lines, "T1A02", 2, "A.")), "invalid"},
            {FD::document(FD::poolLines("technician", 9)), "invalid"},
            {FD::document(FD::edited(lines, "T1A03", 0, "T1A02 (A) [97.3]")), "invalid"},
            {FD::archive({{"word/document.xml", "<w:p>"}, {"word/_rels/document.xml.rels", rels}}), "format"},
            {FD::archive({{"word/document.xml", text}, {"word/_rels/document.xml.rels", "<r>"}}), "format"},
            {FD::archive({{"word/document.xml", text}}), "format"},
            {"not a document", "format"}};
        for (const auto& [data, failure] : rows)
            QCOMPARE(outcome([&] { parse(data, m_technician, "technician"); }), failure);
    }

    void figuresBecomeAssetsOrAReviewRequest()
    {
        QStringList found;
        for (const QStringList& m : matches(figureLabelPattern, "Figure T-1, figure G7–1, FIGURE E91, figure\ne6-3"))
            found.append(normalFigure(m.at(1)));
        QCOMPARE(found, (QStringList{"T1", "G7-1", "E9-1", "E6-3"}));
        // Each image is stored under its label and digest once a question names the label; Figure T3 is named only
        // in an answer, so its image is not stored.
        const Pack pack = parseTechnician({{m_red, {"T1", "t-1"}}, {m_green, {"t-2"}}, {m_blue, {"T3"}}});
        const QString t1 = "technician-2026-T1-" + FD::sha256(m_red).left(16) + ".png";
        const QString t2 = "technician-2026-T2-" + FD::sha256(m_green).left(16) + ".jpeg";
        QCOMPARE(pack.assets, (QMap<QString, QString>{{t1, FD::base64(m_red)}, {t2, FD::base64(m_green)}}));
        QCOMPARE(figures(pack), "technician-2026-T1 technician-2026-T2 technician-2026-T1 -");
        QCOMPARE(pack.pools.first().questions.at(0).figure, t1);

        // Images listed | labels read from the red and the green image (the blue one reads T1) | labels to review
        for (const QStringList& r : table(R"(
                image1.png image2.jpeg image3.png | T1    | T1 | T1 T2
                image1.png image1.png image2.jpeg | T1    | T2 | T1
                image1.png image2.jpeg            | T1 T2 | T2 | T1
                image1.png                        | T3    |    | T1 T2)")) {
            QList<QStringList> targets;
            for (const QString& t : r[0].split(' '))
                targets.append({"media/" + t});
            try {
                parseTechnician({{m_red, r[1].split(' ')}, {m_green, r[2].split(' ')}, {m_blue, {"T1"}}}, {}, targets);
                QFAIL("no review request");
            } catch (const ReviewRequest& request) {
                const DiagramReview& review = request.review();
                QCOMPARE(review.labels, r[3].split(' ')); // sorted
                QVERIFY(review.images.size() == targets.size() && review.images.first() == m_red && !review.isDemo);
                QCOMPARE(review.source + ' ' + review.level, m_technician.toString(QUrl::FullyEncoded) + " technician");
                QCOMPARE(review.documentKey, FD::sha256(review.document));
                QVERIFY(review.questions.size() == 350 && review.questions.at(1).figure == "T2");
            }
        }
    }

    void cropsSettleFiguresOrFailTheParse()
    {
        const QByteArray image = FD::png(0x123456, 20, 10);
        const QString crop = FD::base64(image), reviewed = "review-%1-" + FD::sha256(image).left(16) + ".png";
        // T1 sits on two images (ambiguous) and T2 on none; the crop for T9 belongs to no question, and the crops of
        // another document do not count.
        Pack pack = parseTechnician({{m_red, {"T1"}}, {m_green, {"T1"}}}, {{"T1", crop}, {"T2", crop}, {"T9", "?"}});
        QCOMPARE(figures(pack), "review-T1 review-T2 review-T1 -");
        QCOMPARE(pack.pools.first().questions.at(1).figure, reviewed.arg("T2"));
        QCOMPARE(pack.assets.value(reviewed.arg("T1")), crop);
        // A crop also replaces an automatic choice.
        pack = parseTechnician({{m_red, {"T1"}}, {m_green, {"T2"}}}, {{"T1", crop}});
        QCOMPARE(figures(pack), "review-T1 technician-2026-T2 review-T1 -");
        for (const QString& bad : QStringList{"not Base64!", crop.left(8) + '\n' + crop.mid(8), FD::base64("text"), ""})
            QCOMPARE(outcome([&] { parseTechnician({{m_green, {"T2"}}}, {{"T1", bad}}); }), "figures");
        QCOMPARE(outcome([&] { parseTechnician({}, {}, {{"media/image1.png"}, {"media/absent.png"}}); }), "format");
        QCOMPARE(UpdateError(UpdateError::figures).description(),
                 "Official diagram labels could not all be verified. The installed pools were kept.");
        QCOMPARE(UpdateError(UpdateError::combinedFigures).description(),
                 "An official image contains several figures and needs verified separation before it can be imported. "
                 "The installed pools were kept.");
        // Text recognition reads printed captions in canonical form; what is no image reads as nothing.
        TextRecognizer recognizer;
        QCOMPARE(recognizer.labels(FD::encoded(FD::sheet({"Figure E6-1", "Figure G7–1"}), "JPG")),
                 (QStringList{"E6-1", "G7-1"}));
        QCOMPARE(recognizer.labels(image.left(60)), QStringList());
    }

    void builtInPackIsRemadeFromTheOfficialDocuments()
    {
        const QString downloads = KESTOVAN_SOURCE_DIR "/../shared/ncvec/downloads";
        if (!QDir(downloads).exists())
            QSKIP("The official NCVEC documents are not beside the project.");
        QList<PackBuilder::Source> sources;
        for (const QString level : {"Technician", "General", "Extra"}) // in the pack's order
            for (const QString& file : QDir(downloads).entryList({"*" + level + "*.docx"}))
                sources.append({downloads + '/' + file, PackBuilder::downloadAddress(file), level.toLower()});
        const Pack pack = PackBuilder::build(sources, {{"G7-1.pdf", downloads + "/G7-1.pdf"}});
        QVERIFY2(pack.toBytes() == Fixtures::readFile(Fixtures::sourcePackPath()),
                 "resources/pools.json differs from the pack built from the official documents; "
                 "run scripts/build-pools.sh");
        // What the learner relies on, spelled out: periods, sizes and the official figures.
        QStringList pools;
        for (const Pool& p : pack.pools)
            pools.append(QStringList{p.id, p.validFrom, p.validUntil, QString::number(p.questions.size()),
                                     QString::number(p.groups().size()), QString::number(p.topics.size())}
                             .join(' '));
        QCOMPARE(pools, (QStringList{"technician-2026-2026-02-19-c3bb9ebf 2026-07-01 2030-07-01 409 35 10",
                                     "general-2023-2026-02-04-a07b15d6 2023-07-01 2027-07-01 423 35 10",
                                     "extra-2024-2026-02-04-581ff3aa 2024-07-01 2028-07-01 599 50 10"}));
        // Fourteen official figures, each also under its label's own name (G7-1 as the official PDF).
        QCOMPARE(pack.assets.size(), 28);
        for (const QString& label : knownFigures()) {
            const auto bytes = QByteArray::fromBase64(pack.assets.value(PackBuilder::labelFileName(label)).toLatin1());
            QVERIFY(label == "G7-1" ? bytes == Fixtures::readFile(downloads + "/G7-1.pdf")
                                    : FD::sha256(bytes) == knownFigures().key(label));
        }
        // A document of another level, or one that is not there, is refused.
        QVERIFY_THROWS_EXCEPTION(DataError, PackBuilder::build({{sources[0].path, sources[0].address, "general"}}));
        QVERIFY_THROWS_EXCEPTION(FileError, PackBuilder::build({{downloads + "/x.docx", QUrl(), "general"}}));
    }
};

AEROWEN_TEST(DocumentsTest)
AEROWEN_TEST_PROGRAM(QGuiApplication)
#include "DocumentsTest.moc"
