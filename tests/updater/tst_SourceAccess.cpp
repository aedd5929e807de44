// Address rules, revision dates, the pattern helper and the curl download against a local HTTPS server.
#include "support/FixtureDocuments.h"
#include "support/Fixtures.h"
#include "support/LocalHttpsServer.h"
#include "support/TestEnvironment.h"
#include "updater/ChildProcess.h"
#include "updater/OfficialUpdates.h"

#include <Config.h>

#include <QTemporaryDir>
#include <QTest>

using namespace OfficialUpdates;

Q_DECLARE_METATYPE(QList<QStringList>)

class TestSourceAccess : public QObject
{
    Q_OBJECT

private:
    QList<QStringList> m_runs;

    static void restoreOfficialSite() { setOfficialSiteForTesting(QString::fromUtf8(Config::ncvecHost), std::nullopt); }

private slots:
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
        restoreOfficialSite();
    }

    void errorDescriptionsAreTheFixedTexts()
    {
        QCOMPARE(UpdateError(UpdateError::download).description(),
                 QStringLiteral("The official NCVEC source could not be downloaded."));
        QCOMPARE(UpdateError(UpdateError::format).description(),
                 QStringLiteral("The official source format has changed or failed validation. The installed pools "
                                "were kept."));
        QCOMPARE(UpdateError(UpdateError::figures).description(),
                 QStringLiteral("Official diagram labels could not all be verified. The installed pools were kept."));
        QCOMPARE(UpdateError(UpdateError::combinedFigures).description(),
                 QStringLiteral("An official image contains several figures and needs verified separation before "
                                "it can be imported. The installed pools were kept."));
        QVERIFY(UpdateError(UpdateError::format) == UpdateError(UpdateError::format));
        QVERIFY(!(UpdateError(UpdateError::format) == UpdateError(UpdateError::download)));
    }

    void officialURLKeepsFetchesOnTheOfficialSite_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected"); // empty: fails with format
        const QString root = QStringLiteral("https://www.ncvec.org/");
        QTest::newRow("link with &amp;") << "/x/technician-question-pool?a=1&amp;b=2" << root
                                         << "https://www.ncvec.org/x/technician-question-pool?a=1&b=2";
        QTest::newRow("http on the bare host")
            << "http://ncvec.org/downloads/a.docx" << QString() << "https://www.ncvec.org/downloads/a.docx";
        QTest::newRow("www host kept") << "https://www.ncvec.org/index.php/amateur-question-pools" << QString()
                                       << "https://www.ncvec.org/index.php/amateur-question-pools";
        QTest::newRow("relative to a page") << "downloads/x.docx"
                                            << "https://www.ncvec.org/index.php/page"
                                            << "https://www.ncvec.org/index.php/downloads/x.docx";
        QTest::newRow("scheme-relative") << "//ncvec.org/y" << root << "https://www.ncvec.org/y";
        QTest::newRow("blank escaped") << "https://www.ncvec.org/downloads/a b.docx" << QString()
                                       << "https://www.ncvec.org/downloads/a%20b.docx";
        QTest::newRow("escape escaped again")
            << "https://www.ncvec.org/a%20b" << QString() << "https://www.ncvec.org/a%2520b";
        QTest::newRow("en dash as UTF-8")
            << "https://ncvec.org/2022–2026.docx" << QString() << "https://www.ncvec.org/2022%E2%80%932026.docx";
        QTest::newRow("port kept") << "http://ncvec.org:8443/x" << QString() << "https://www.ncvec.org:8443/x";
        QTest::newRow("other host") << "https://example.com/x" << QString() << QString();
        QTest::newRow("look-alike suffix") << "https://www.ncvec.org.example.com/x" << QString() << QString();
        QTest::newRow("look-alike prefix") << "https://evilncvec.org/x" << QString() << QString();
        QTest::newRow("other host relative to official") << "https://example.com/x" << root << QString();
        QTest::newRow("ftp") << "ftp://www.ncvec.org/x" << QString() << QString();
        QTest::newRow("scheme in capitals") << "HTTPS://www.ncvec.org/x" << QString() << QString();
        QTest::newRow("javascript") << "javascript:alert(1)" << root << QString();
        QTest::newRow("user name") << "https://user@www.ncvec.org/x" << QString() << QString();
        QTest::newRow("password") << "https://user:secret@www.ncvec.org/x" << QString() << QString();
        QTest::newRow("relative without base") << "downloads/x.docx" << QString() << QString();
        QTest::newRow("empty") << "" << QString() << QString();
    }
    void officialURLKeepsFetchesOnTheOfficialSite()
    {
        QFETCH(QString, href);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const std::optional<QUrl> relativeTo =
            base.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(base, QUrl::StrictMode));
        if (expected.isEmpty()) {
            try {
                const QUrl url = officialURL(href, relativeTo);
                QFAIL(qPrintable(QStringLiteral("accepted as ") + url.toString(QUrl::FullyEncoded)));
            } catch (const UpdateError& error) {
                QCOMPARE(error.which(), UpdateError::format);
            }
            return;
        }
        QCOMPARE(officialURL(href, relativeTo).toString(QUrl::FullyEncoded), expected);
    }

    void testHookMovesTheSiteAndItsPort()
    {
        setOfficialSiteForTesting(QStringLiteral("localhost"), 4443);
        QCOMPARE(officialRoot().toString(QUrl::FullyEncoded), QStringLiteral("https://www.localhost:4443/"));
        QCOMPARE(officialURL(QStringLiteral("http://localhost/p?q=1")).toString(QUrl::FullyEncoded),
                 QStringLiteral("https://www.localhost:4443/p?q=1"));
        QVERIFY_THROWS_EXCEPTION(UpdateError, officialURL(QStringLiteral("https://www.ncvec.org/x")));
        restoreOfficialSite();
        QCOMPARE(officialRoot().toString(QUrl::FullyEncoded), QStringLiteral("https://www.ncvec.org/"));
    }

    void revisionReadsTheLastDateOfTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // empty: fails with format
        QTest::newRow("errata date") << "Technician Pool with Errata March 7 2022.docx"
                                     << "2022-03-07";
        QTest::newRow("Sept. with comma") << "Extra Pool Sept. 3, 2024.docx"
                                          << "2024-09-03";
        QTest::newRow("abbreviation") << "2026-2030 Technician Pool Public Release Feb 19 2026.docx"
                                      << "2026-02-19";
        QTest::newRow("lower case, hyphens") << "pool-february-4-2026.docx"
                                             << "2026-02-04";
        QTest::newRow("two dates, later wins") << "Released Jan 5 2023 Errata Feb 19 2026.docx"
                                               << "2026-02-19";
        QTest::newRow("day 31 is not checked against the month") << "Pool Feb 31 2026.docx"
                                                                 << "2026-02-31";
        QTest::newRow("day zero") << "Pool March 0 2022.docx"
                                  << "";
        QTest::newRow("day 32") << "Pool March 32 2022.docx"
                                << "";
        QTest::newRow("no date") << "General Class Pool 2023-2027.docx"
                                 << "";
        QTest::newRow("year outside the pattern") << "Pool March 7 1999.docx"
                                                  << "";
    }
    void revisionReadsTheLastDateOfTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        if (expected.isEmpty()) {
            try {
                QFAIL(qPrintable(revision(name)));
            } catch (const UpdateError& error) {
                QCOMPARE(error.which(), UpdateError::format);
            }
            return;
        }
        QCOMPARE(revision(name), expected);
    }

    void matchesReportsEveryGroup_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::newRow("groups that took no part are empty")
            << "(a)|(b)"
            << "ab" << QList<QStringList>{{"a", "a", ""}, {"b", "", "b"}};
        QTest::newRow("inline case option")
            << "(?i)figure\\s+(T[0-9])"
            << "FIGURE T1 and figure T2" << QList<QStringList>{{"FIGURE T1", "T1"}, {"figure T2", "T2"}};
        QTest::newRow("dot crosses lines in single-line mode") << "(?s)a.b"
                                                               << "a\nb" << QList<QStringList>{{"a\nb"}};
        QTest::newRow("line starts in multi-line mode") << "(?m)^x"
                                                        << "x\nyx\nx" << QList<QStringList>{{"x"}, {"x"}};
        QTest::newRow("Unicode blanks are white space") << "x\\sy"
                                                        << "x\u2003y" << QList<QStringList>{{"x\u2003y"}};
        QTest::newRow("en dash in a class") << "[-–]"
                                            << "a–b" << QList<QStringList>{{"–"}};
        QTest::newRow("no match") << "z"
                                  << "abc" << QList<QStringList>{};
        QTest::newRow("pattern that does not compile") << "("
                                                       << "(((" << QList<QStringList>{};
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
        QTest::newRow("other host") << "https://example.com/pool.docx";
        QTest::newRow("user name") << "https://someone@www.ncvec.org/pool.docx";
        QTest::newRow("file scheme") << "file:///etc/hosts";
        QTest::newRow("escaped host smuggled in the path") << "https://example.com/%2F%2Fwww.ncvec.org";
    }
    void downloadRefusesOtherHostsBeforeStartingCurl()
    {
        QFETCH(QString, address);
        try {
            download(QUrl(address));
            QFAIL("downloaded");
        } catch (const UpdateError& error) {
            QCOMPARE(error.which(), UpdateError::format);
        }
        QVERIFY(m_runs.isEmpty());
    }

    void aToolThatCannotStartGivesThePlatformError()
    {
        try {
            runProcess(QStringLiteral("/nonexistent/kestovan-tool"), {}, 10);
            QFAIL("started");
        } catch (const ProcessError& error) {
            QVERIFY(!error.description().isEmpty());
        }
        QVERIFY(m_runs.isEmpty());
    }

    void downloadRunsCurlOnTheLocalSite()
    {
        QTemporaryDir site;
        Fixtures::writeFile(site.filePath(QStringLiteral("pool.txt")), "pool bytes");
        Fixtures::writeFile(site.filePath(QStringLiteral("a b.txt")), "blank name");
        Fixtures::writeFile(site.filePath(QStringLiteral("empty.txt")), "");
        LocalHttpsServer server(site.path());
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        setOfficialSiteForTesting(QStringLiteral("localhost"), server.port());
        const QString root = QStringLiteral("https://www.localhost:%1/").arg(server.port());

        QCOMPARE(download(QUrl(root + QStringLiteral("pool.txt"))), QByteArray("pool bytes"));
        QCOMPARE(m_runs.size(), 1);
        QCOMPARE(m_runs.first(),
                 (QStringList{"/usr/bin/curl", "--disable", "--fail", "--silent", "--show-error", "--max-time", "25",
                              "--max-filesize", "15000000", "--proto", "=https", root + "pool.txt"}));

        // A stored address carries its blanks escaped once; download decodes before the address rules escape.
        QCOMPARE(download(QUrl(root + QStringLiteral("a%20b.txt"))), QByteArray("blank name"));
        // The bare host over plain http is still fetched from the canonical host over https.
        QCOMPARE(download(QUrl(QStringLiteral("http://localhost/pool.txt"))), QByteArray("pool bytes"));

        for (const QString& name : {QStringLiteral("empty.txt"), QStringLiteral("missing.txt")}) {
            try {
                download(QUrl(root + name));
                QFAIL(qPrintable(name));
            } catch (const UpdateError& error) {
                QCOMPARE(error.which(), UpdateError::download);
            }
        }
        QCOMPARE(m_runs.size(), 5);
    }
};

AEROWEN_TEST_MAIN(TestSourceAccess, QCoreApplication)
#include "tst_SourceAccess.moc"
