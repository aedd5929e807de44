// Address rules, revision dates, the pattern helper, curl downloads, archive members and the XML readers.
#include "support/FixtureDocuments.h"
#include "support/Fixtures.h"
#include "support/LocalHttpsSite.h"
#include "support/Outcome.h"
#include "support/TestEnvironment.h"
#include "updater/ChildProcess.h"
#include "updater/UpdaterInternals.h"

#include <Config.h>

#include <QTemporaryDir>
#include <QTest>

using namespace OfficialUpdates;
using namespace Qt::StringLiterals;
namespace FD = FixtureDocuments;

Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

QByteArray body(const QByteArray& inner)
{
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body>" + inner + "</w:body></w:document>";
}

} // namespace

class SourceAccessTest : public QObject
{
    Q_OBJECT

private:
    QList<QStringList> m_runs;
    QTemporaryDir m_dir;
    QString m_archive;

private slots:
    void initTestCase()
    {
        FD::isolateTemporaryFolder();
        // Zeros compress to almost nothing: a small archive whose members expand up to and past the size limit.
        m_archive = m_dir.filePath(QStringLiteral("members.docx"));
        Fixtures::writeFile(m_archive, FD::archive({{"word/document.xml", "<a/>"},
                                                    {"word/media/empty.png", ""},
                                                    {"word/media/b.bin", QByteArray("\x00\x01\xff\xfe", 4)},
                                                    {"under", QByteArray(29'999'999, '\0')},
                                                    {"at", QByteArray(30'000'000, '\0')},
                                                    {"over", QByteArray(64'000'000, '\0')}}));
        QVERIFY(QFileInfo(m_archive).size() < 1'000'000);
        Fixtures::writeFile(m_dir.filePath(QStringLiteral("damaged.docx")), "PK\x03\x04 not really a zip");
    }
    void init()
    {
        m_runs.clear();
        setProcessObserver([this](const QString& program, const QStringList& arguments, double) {
            m_runs.append(QStringList{program} + arguments);
        });
    }
    void cleanup()
    {
        setProcessObserver({});
        setOfficialSiteForTesting(QString::fromUtf8(Config::ncvecHost), std::nullopt);
    }

    void officialURLKeepsFetchesOnTheOfficialSite_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected"); // the address, or the failure
        const QString root = QStringLiteral("https://www.ncvec.org/");
        QTest::newRow("&amp;") << u"/x/pool?a=1&amp;b=2"_s << root << u"https://www.ncvec.org/x/pool?a=1&b=2"_s;
        QTest::newRow("http, bare host") << u"http://ncvec.org/d/a.docx"_s << u""_s
                                         << u"https://www.ncvec.org/d/a.docx"_s;
        QTest::newRow("www host") << u"https://www.ncvec.org/index.php/p"_s << u""_s
                                  << u"https://www.ncvec.org/index.php/p"_s;
        QTest::newRow("relative") << u"d/x.docx"_s << root + "index.php/p"
                                  << u"https://www.ncvec.org/index.php/d/x.docx"_s;
        QTest::newRow("scheme-relative") << u"//ncvec.org/y"_s << root << u"https://www.ncvec.org/y"_s;
        QTest::newRow("blank") << u"https://www.ncvec.org/a b.docx"_s << u""_s << u"https://www.ncvec.org/a%20b.docx"_s;
        QTest::newRow("escape escaped") << u"https://www.ncvec.org/a%20b"_s << u""_s
                                        << u"https://www.ncvec.org/a%2520b"_s;
        QTest::newRow("en dash") << u"https://ncvec.org/2022–2026"_s << u""_s
                                 << u"https://www.ncvec.org/2022%E2%80%932026"_s;
        QTest::newRow("port kept") << u"http://ncvec.org:8443/x"_s << u""_s << u"https://www.ncvec.org:8443/x"_s;
        QTest::newRow("other host") << u"https://example.com/x"_s << u""_s << u"format"_s;
        QTest::newRow("look-alike suffix") << u"https://www.ncvec.org.example.com/x"_s << u""_s << u"format"_s;
        QTest::newRow("look-alike prefix") << u"https://evilncvec.org/x"_s << u""_s << u"format"_s;
        QTest::newRow("other host, with base") << u"https://example.com/x"_s << root << u"format"_s;
        QTest::newRow("ftp") << u"ftp://www.ncvec.org/x"_s << u""_s << u"format"_s;
        QTest::newRow("scheme in capitals") << u"HTTPS://www.ncvec.org/x"_s << u""_s << u"format"_s;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << root << u"format"_s;
        QTest::newRow("user name") << u"https://user@www.ncvec.org/x"_s << u""_s << u"format"_s;
        QTest::newRow("password") << u"https://user:secret@www.ncvec.org/x"_s << u""_s << u"format"_s;
        QTest::newRow("relative without base") << u"d/x.docx"_s << u""_s << u"format"_s;
        QTest::newRow("empty") << u""_s << u""_s << u"format"_s;
    }
    void officialURLKeepsFetchesOnTheOfficialSite()
    {
        QFETCH(QString, href);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const auto relativeTo = base.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(base, QUrl::StrictMode));
        QString url;
        const QString failure = outcome([&] { url = officialURL(href, relativeTo).toString(QUrl::FullyEncoded); });
        QCOMPARE(failure.isEmpty() ? url : failure, expected);
    }

    void revisionReadsTheLastDateOfTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // the date, or the failure
        QTest::newRow("errata date") << u"Technician Pool with Errata March 7 2022.docx"_s << u"2022-03-07"_s;
        QTest::newRow("Sept. with comma") << u"Extra Pool Sept. 3, 2024.docx"_s << u"2024-09-03"_s;
        QTest::newRow("abbreviation") << u"2026-2030 Technician Pool Public Release Feb 19 2026.docx"_s
                                      << u"2026-02-19"_s;
        QTest::newRow("lower case, hyphens") << u"pool-february-4-2026.docx"_s << u"2026-02-04"_s;
        QTest::newRow("later of two dates") << u"Released Jan 5 2023 Errata Feb 19 2026.docx"_s << u"2026-02-19"_s;
        QTest::newRow("day 31 not checked against the month") << u"Pool Feb 31 2026.docx"_s << u"2026-02-31"_s;
        QTest::newRow("day zero") << u"Pool March 0 2022.docx"_s << u"format"_s;
        QTest::newRow("day 32") << u"Pool March 32 2022.docx"_s << u"format"_s;
        QTest::newRow("no date") << u"General Class Pool 2023-2027.docx"_s << u"format"_s;
        QTest::newRow("year outside the pattern") << u"Pool March 7 1999.docx"_s << u"format"_s;
    }
    void revisionReadsTheLastDateOfTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QString date;
        const QString failure = outcome([&] { date = revision(name); });
        QCOMPARE(failure.isEmpty() ? date : failure, expected);
    }

    void matchesReportsEveryGroup_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::newRow("groups not taking part")
            << u"(a)|(b)"_s << u"ab"_s << QList<QStringList>{{"a", "a", ""}, {"b", "", "b"}};
        QTest::newRow("inline case option") << u"(?i)figure\\s+(T[0-9])"_s << u"FIGURE T1 and figure T2"_s
                                            << QList<QStringList>{{"FIGURE T1", "T1"}, {"figure T2", "T2"}};
        QTest::newRow("single-line mode") << u"(?s)a.b"_s << u"a\nb"_s << QList<QStringList>{{"a\nb"}};
        QTest::newRow("multi-line mode") << u"(?m)^x"_s << u"x\nyx\nx"_s << QList<QStringList>{{"x"}, {"x"}};
        QTest::newRow("Unicode blank") << u"x\\sy"_s << u"x\u2003y"_s << QList<QStringList>{{"x\u2003y"}};
        QTest::newRow("en dash in a class") << u"[-–]"_s << u"a–b"_s << QList<QStringList>{{"–"}};
        QTest::newRow("no match") << u"z"_s << u"abc"_s << QList<QStringList>{};
        QTest::newRow("does not compile") << u"("_s << u"((("_s << QList<QStringList>{};
    }
    void matchesReportsEveryGroup()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, expected);
        QCOMPARE(matches(pattern, text), expected);
    }

    void downloadRefusesOtherHostsBeforeStartingCurl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("other host") << u"https://example.com/pool.docx"_s;
        QTest::newRow("user name") << u"https://someone@www.ncvec.org/pool.docx"_s;
        QTest::newRow("file scheme") << u"file:///etc/hosts"_s;
        QTest::newRow("host smuggled in the path") << u"https://example.com/%2F%2Fwww.ncvec.org"_s;
    }
    void downloadRefusesOtherHostsBeforeStartingCurl()
    {
        QFETCH(QString, address);
        QCOMPARE(outcome([&] { download(QUrl(address)); }), QStringLiteral("format"));
        QVERIFY(m_runs.isEmpty());
    }

    void downloadRunsCurlOnTheLocalSite()
    {
        QTemporaryDir folder;
        Fixtures::writeFile(folder.filePath(QStringLiteral("pool.txt")), "pool bytes");
        Fixtures::writeFile(folder.filePath(QStringLiteral("a b.txt")), "blank name");
        Fixtures::writeFile(folder.filePath(QStringLiteral("empty.txt")), "");
        LocalHttpsSite site;
        const QString error = site.start(folder.path());
        if (!error.isEmpty())
            QSKIP(qPrintable(error));
        setOfficialSiteForTesting(QStringLiteral("localhost"), site.port());
        const QString root = QStringLiteral("https://www.localhost:%1/").arg(site.port());

        QCOMPARE(download(QUrl(root + QStringLiteral("pool.txt"))), QByteArray("pool bytes"));
        QCOMPARE(m_runs,
                 (QList<QStringList>{{"/usr/bin/curl", "--disable", "--fail", "--silent", "--show-error", "--max-time",
                                      "25", "--max-filesize", "15000000", "--proto", "=https", root + "pool.txt"}}));
        // A stored address carries its blanks escaped once; download decodes before the address rules escape.
        QCOMPARE(download(QUrl(root + QStringLiteral("a%20b.txt"))), QByteArray("blank name"));
        // The bare host over plain http is fetched from the canonical host over https.
        QCOMPARE(download(QUrl(QStringLiteral("http://localhost/pool.txt"))), QByteArray("pool bytes"));
        // An empty body and curl's failure exit (404) are both download errors.
        QCOMPARE(outcome([&] { download(QUrl(root + QStringLiteral("empty.txt"))); }), QStringLiteral("download"));
        QCOMPARE(outcome([&] { download(QUrl(root + QStringLiteral("missing.txt"))); }), QStringLiteral("download"));
        QCOMPARE(m_runs.size(), 5);
    }

    void memberReadsOneArchiveMember_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected"); // the bytes, or the failure
        QTest::addColumn<int>("runs");
        QTest::newRow("text") << u"word/document.xml"_s << QByteArray("<a/>") << 1;
        QTest::newRow("binary") << u"word/media/b.bin"_s << QByteArray("\x00\x01\xff\xfe", 4) << 1;
        QTest::newRow("empty member") << u"word/media/empty.png"_s << QByteArray() << 1;
        QTest::newRow("missing member") << u"word/missing.xml"_s << QByteArray("format") << 1;
        QTest::newRow("under the size limit") << u"under"_s << QByteArray(29'999'999, '\0') << 1;
        QTest::newRow("at the size limit") << u"at"_s << QByteArray("format") << 1;
        QTest::newRow("far over the size limit") << u"over"_s << QByteArray("format") << 1;
        QTest::newRow("parent folder") << u"../word/document.xml"_s << QByteArray("format") << 0;
        QTest::newRow("parent inside") << u"word/../../etc/passwd"_s << QByteArray("format") << 0;
        QTest::newRow("absolute") << u"/etc/hosts"_s << QByteArray("format") << 0;
        QTest::newRow("dots anywhere") << u"word/media/a..png"_s << QByteArray("format") << 0;
    }
    void memberReadsOneArchiveMember()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        QFETCH(int, runs);
        QByteArray bytes;
        const QString failure = outcome([&] { bytes = member(m_archive, name); });
        QCOMPARE(failure.isEmpty() ? bytes : failure.toUtf8(), expected);
        QCOMPARE(m_runs.size(), runs); // hostile names never reach unzip
    }

    void memberOfAMissingOrDamagedArchiveFails()
    {
        for (const char* archive : {"absent.docx", "damaged.docx"})
            QCOMPARE(outcome([&] { member(m_dir.filePath(QLatin1StringView(archive)), "word/document.xml"); }),
                     QStringLiteral("format"));
    }

    void paragraphsBecomeLines_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("runs joined") << body("<w:p><w:r><w:t>T1A01</w:t></w:r><w:r><w:t xml:space=\"preserve\"> "
                                             "</w:t></w:r><w:r><w:t>(C)</w:t></w:r></w:p>")
                                     << QStringList{"T1A01 (C)"};
        QTest::newRow("break starts a line")
            << body("<w:p><w:r><w:t>A.</w:t><w:br/><w:t>B.</w:t></w:r></w:p>") << QStringList{"A.\nB."};
        QTest::newRow("text outside w:t ignored") << body("<w:p><w:r><w:instrText>HYPERLINK x</w:instrText><w:tab/>"
                                                          "<w:t>kept</w:t></w:r><w:r><w:delText>gone</w:delText></w:r>"
                                                          "</w:p>")
                                                  << QStringList{"kept"};
        QTest::newRow("empty paragraphs")
            << body("<w:p/><w:p><w:r><w:t>x</w:t></w:r></w:p><w:p></w:p>") << QStringList{"", "x", ""};
        QTest::newRow("entities and CDATA")
            << body("<w:p><w:r><w:t>a &amp; b &#8211; <![CDATA[<c>]]></w:t></w:r></w:p>") << QStringList{"a & b – <c>"};
        QTest::newRow("undeclared prefix") << QByteArray("<w:document><w:body><w:p><w:r><w:t>undeclared</w:t></w:r>"
                                                         "</w:p></w:body></w:document>")
                                           << QStringList{"undeclared"};
        QTest::newRow("other namespace") << body("<w:p><w:r><x:t xmlns:x=\"urn:x\">no</x:t><w:t>yes</w:t></w:r></w:p>")
                                         << QStringList{"yes"};
    }
    void paragraphsBecomeLines()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        QCOMPARE(readParagraphs(xml), expected);
    }

    void relationshipsListEmbeddedImagesInOrder()
    {
        const QString image =
            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
        const QString link =
            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink");
        const QByteArray xml = FD::relationshipsXml({{"media/image2.png"},
                                                     {"media/linked.png", image, "External"},
                                                     {"../media/up.png"},
                                                     {"http://example.com/hyper", link},
                                                     {"media/image1.jpeg", image, "Internal"},
                                                     {"media/image2.png"}});
        QCOMPARE(readRelationships(xml), (QStringList{"media/image2.png", "media/image1.jpeg", "media/image2.png"}));
        QCOMPARE(readRelationships("<Relationships><Relationship Target=\"media/a.png\"/></Relationships>"),
                 QStringList{});
    }

    void malformedXmlFailsWithFormat_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("unclosed") << QByteArray("<w:document><w:p>");
        QTest::newRow("mismatched") << QByteArray("<w:document><w:p></w:t></w:document>");
        QTest::newRow("not XML") << QByteArray("PK\x03\x04 binary");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("undeclared entity") << body("<w:p><w:r><w:t>&nbsp;</w:t></w:r></w:p>");
        QTest::newRow("external entity") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>"
            "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t>&secret;</w:t></w:r></w:p></w:body>"
            "</w:document>");
    }
    void malformedXmlFailsWithFormat()
    {
        QFETCH(QByteArray, xml);
        QCOMPARE(outcome([&] { readParagraphs(xml); }), QStringLiteral("format"));
        QCOMPARE(outcome([&] { readRelationships(xml); }), QStringLiteral("format"));
    }

    void parseOfDamagedPartsFailsAndLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("relationships"); // empty: the part is missing
        const QByteArray text = FD::documentXml(FD::poolLines(QStringLiteral("technician")));
        const QByteArray rels = FD::relationshipsXml({});
        QByteArray entity = text; // a whole valid pool that merely declares an external entity
        entity.replace("?>\n", "?>\n<!DOCTYPE w:document [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n");
        QTest::newRow("malformed text") << QByteArray("<w:document><w:p>") << rels;
        QTest::newRow("malformed relationships") << text << QByteArray("<Relationships>");
        QTest::newRow("external entity in the text") << entity << rels;
        QTest::newRow("no relationship part") << text << QByteArray();
    }
    void parseOfDamagedPartsFailsAndLeavesNoFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, relationships);
        QMap<QString, QByteArray> members{{"word/document.xml", text}};
        if (!relationships.isEmpty())
            members.insert("word/_rels/document.xml.rels", relationships);
        const QByteArray data = FD::archive(members);
        QCOMPARE(outcome([&] { parse(data, FD::technicianSource(), QStringLiteral("technician")); }),
                 QStringLiteral("format"));
        QCOMPARE(FD::leftoverDocuments(), QStringList());
    }
};

AEROWEN_TEST_MAIN(SourceAccessTest, QCoreApplication)
#include "SourceAccessTest.moc"
