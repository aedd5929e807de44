// Source access, document reading and parsing: address rules, revision dates, archive members, the XML readers,
// and parse's patterns, fields and failures. (curl itself runs in the end-to-end test.)
#include "support/FixtureDocuments.h"
#include "support/Fixtures.h"
#include "support/Outcome.h"
#include "support/TestEnvironment.h"
#include "updater/ChildProcess.h"
#include "updater/UpdaterInternals.h"

#include <QTest>

using namespace OfficialUpdates;
using FD = FixtureDocuments;

class DocumentsTest : public QObject
{
    Q_OBJECT

    QList<QStringList> m_runs; // child processes started, program first

    // Each row holds the inputs of f and, last, its expected result or failure ("format" and the like).
    template <typename F> static void check(const QString& rows, F f)
    {
        for (const QStringList& r : table(rows)) {
            QString got;
            const QString failure = outcome([&] { got = f(r); });
            QCOMPARE(r.first() + " → " + (failure.isEmpty() ? got : failure), r.first() + " → " + r.last());
        }
    }
    static QString summary(const Pool& p)
    {
        return QStringList{
            p.id.chopped(8), p.name,    QString::number(p.examCount), QString::number(p.passCount), p.validFrom,
            p.validUntil,    p.revision}
            .join(' ');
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

    void officialURLKeepsFetchesOnTheOfficialSite()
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
            https://user@www.ncvec.org/x        |                           | format
            https://user:secret@www.ncvec.org/x |                           | format
            d/x.docx                            |                           | format
                                                |                           | format)",
              [](const QStringList& r) {
                  const auto base = r[1].isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(r[1]));
                  return officialURL(r[0], base).toString(QUrl::FullyEncoded);
              });
        // download refuses another host before curl is started.
        m_runs.clear();
        QCOMPARE(outcome([] { download(QUrl("https://example.com/x.docx")); }), "format");
        QCOMPARE(m_runs, QList<QStringList>());
    }

    void revisionReadsTheLastDateOfTheName()
    {
        check(R"(
            Technician Pool with Errata March 7 2022.docx | 2022-03-07
            Extra Pool Sept. 3, 2024.docx                 | 2024-09-03
            Released Jan 5 2023 Errata Dec 1 2025.docx    | 2025-12-01
            pool-january-31-2026.docx                     | 2026-01-31
            Pool Feb 31 2026.docx                         | 2026-02-31
            Pool March 0 2022.docx                        | format
            Pool March 32 2022.docx                       | format
            Pool March 7 1999 2023-2027.docx              | format)",
              [](const QStringList& r) { return revision(r[0]); });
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
        for (const QStringList& r : table(R"(
            word/document.xml    | unzip <a/>
            word/empty           | unzip
            word/missing.xml     | unzip format
            under                | unzip 29999999 zeros
            at                   | unzip format
            ../word/document.xml | format
            word/../../etc/hosts | format
            word/media/a..png    | format
            /etc/hosts           | format)")) {
            m_runs.clear();
            QByteArray bytes;
            const QString failure = outcome([&] { bytes = member(archive, r[0]); });
            const QString got = bytes.count('\0') ? QString::number(bytes.size()) + " zeros" : QString::fromUtf8(bytes);
            const QString run = m_runs == QList<QStringList>{{"/usr/bin/unzip", "-p", archive, r[0]}} ? "unzip"
                                : m_runs.isEmpty()                                                    ? ""
                                                                                                      : "another run";
            QCOMPARE(QStringList({run, failure, got}).join(' ').simplified(), r[1]);
        }
    }

    void xmlReadersTakeTextRunsAndEmbeddedImages()
    {
        // the body of word/document.xml | its lines, joined with "/"
        check(R"(
            <w:p><w:t>T1A01</w:t><w:t xml:space="preserve"> </w:t><w:r><w:t>(C)</w:t></w:r></w:p>  | T1A01 (C)
            <w:p><w:t>A.</w:t><w:br/><w:t>B.</w:t></w:p><w:p/><w:p><w:t>C.</w:t></w:p>           | A.\nB.//C.
            <w:p><w:instrText>x</w:instrText><w:t>kept</w:t><w:delText>x</w:delText><v:t>x</v:t>x</w:p> | kept
            <w:p><w:t>a &amp; b <![CDATA[<c>]]></w:t></w:p>                                          | a & b <c>
            <w:p><w:t>&nbsp;</w:t></w:p>                                                             | format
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

    void parseGivesOneValidatedPool()
    {
        QStringList lines = FD::poolLines("technician");
        // Headings before the questions count; a syllabus line that looks like a question is not searched.
        lines[0] = "SUBELEMENT T1 – OLD\nSUBELEMENT T0 - SAFETY [2 Exam Questions]\nT9Z99 (A) so it seems\nA. a\n~~";
        lines = FD::edited(lines, "T1A02", 0, "T1A02 (C)");
        lines = FD::edited(lines, "T1A03", 0, "T1A03 (A) \t [97.3(a)(4)] \u00a0");
        lines = FD::edited(lines, "T1A04", 0, "T1A04(D)");
        lines = FD::edited(lines, "T1A05", 1, "  First line of the prompt\nsecond line  ");
        lines = FD::edited(lines, "T1A05", 2, "A.   spaced answer   ");
        lines = FD::edited(lines, "T2A01", -1, "~~\nSUBELEMENT T2: OPERATING PROCEDURES");
        const QByteArray data = FD::document(lines);
        const Pack pack = parse(data, FD::technicianSource(), "technician");
        QCOMPARE(pack.pools.size(), 1);
        const Pool& p = pack.pools.first();
        QCOMPARE(summary(p) + p.id.right(8), "technician-2026-2026-02-19- Technician 35 26 2026-07-01 2030-07-01 "
                                             "2026-02-19" +
                                                 FD::sha256(data).left(8));
        QCOMPARE(p.documentHash.value_or("") + ' ' + p.source,
                 FD::sha256(data) + ' ' + FD::technicianSource().toString(QUrl::FullyEncoded));
        QCOMPARE(p.topics, (QMap<QString, QString>{
                               {"T0", "SAFETY"}, {"T1", "COMMISSION’S RULES"}, {"T2", "OPERATING PROCEDURES"}}));
        QCOMPARE(p.questions.size(), 350);
        QStringList keys;
        for (const Question& q : p.questions.mid(0, 4))
            keys.append(QStringList{q.id, q.group, QString::number(q.correct), q.reference}.join(' '));
        QCOMPARE(keys, (QStringList{"T1A01 T1A 1 [97.1]", "T1A02 T1A 2 ", "T1A03 T1A 0 [97.3(a)(4)]", "T1A04 T1A 3 "}));
        const Question& q = p.questions.at(4);
        QCOMPARE(q.prompt + '|' + q.answers.join('|') + '|' + q.figure.value_or("-"),
                 "First line of the prompt\nsecond line|spaced answer|Answer B of T1A05|Answer C of T1A05|Answer D of "
                 "T1A05|-");
        QVERIFY(parse(data, FD::technicianSource(), "technician") == pack); // the same every time

        // level | file name | id prefix, name, counts, period and revision; or the failure
        check(R"(
            general | General 2023-2027 Feb 4 2026.docx | general-2023-2026-02-04- General 35 26 2023-07-01 2027-07-01 2026-02-04
            extra   | 2024–2028 Extra Mar 7 2024.docx   | extra-2024-2024-03-07- Amateur Extra 50 37 2024-07-01 2028-07-01 2024-03-07
            general | General 2023-2028 Feb 4 2026.docx | format
            general | General 2023-2026 Feb 4 2026.docx | format
            general | General Feb 4 2026.docx           | format
            general | General 2023-2027.docx            | format)",
              [](const QStringList& r) {
                  return summary(parse(FD::document(FD::poolLines(r[0])), FD::source(r[1]), r[0]).pools.first());
              });
    }

    void parseFailsOnBadDocuments()
    {
        const QStringList lines = FD::poolLines("technician");
        const QByteArray text = FD::documentXml(lines), rels = FD::relationshipsXml({});
        QByteArray entity = text; // a whole valid pool that merely declares an external entity
        entity.replace("?>\n", "?>\n<!DOCTYPE w:document [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n");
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
            {FD::archive({{"word/document.xml", entity}, {"word/_rels/document.xml.rels", rels}}), "format"},
            {FD::archive({{"word/document.xml", text}}), "format"},
            {"not a document", "format"}};
        for (const auto& [data, failure] : rows)
            QCOMPARE(outcome([&] { parse(data, FD::technicianSource(), "technician"); }), failure);
    }
};

AEROWEN_TEST(DocumentsTest)
#include "DocumentsTest.moc"
