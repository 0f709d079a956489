/*
 * Tests the photo upload code at two levels. Data-driven cases check the pure helpers one input at
 * a time: address parsing, the Host line, no_proxy matching, extension and MIME type, proxy
 * settings and the exact request bytes. Whole uploads then run against loopback servers, a PHP
 * built-in server and a TLS server, and each case checks both the outcome and the status texts.
 * The tests share the Session() connection and UploadBaseUrl, the installed ProxySource seam, and
 * m_statuses, which the status callback of the PhotoUpload rebuilt in init() fills. initTestCase
 * must create vehicle key 1 before any upload, and every test that installs another proxy source
 * puts m_noProxy back before it compares anything.
 */
#include "LoopbackServer.h"
#include "TestDatabases.h"
#include "core/photos/GetProxy.h"
#include "core/photos/PhotoUpload.h"
#include "core/photos/UploadAddress.h"
#include "core/photos/UploadRequest.h"
#include "core/shell/SessionState.h"
#include "storage/OpenTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Registers UploadOutcome with the meta-type system so answers_data can declare it as a QTest
// column and QFETCH/QTEST can read it back.
Q_DECLARE_METATYPE(UploadOutcome)

namespace {

// The boundary word, written out.
const QByteArray B = QByteArrayLiteral("VeltrisConfineFotoQzxKwjPbrmTghy");

// A proxy setting for the test's own.
class FixedProxy final : public ProxySource {
public:
    // Holds a proxy server string and an enable flag so the proxy code can be fed fixed values
    // instead of the machine's settings.
    FixedProxy(QString server, qint32 enable) : m_server(std::move(server)), m_enable(enable) {}
    // Returned unchanged, so GetProxy sees exactly the string a row gives, including an empty one.
    QString ProxyServer() const override { return m_server; }
    // A value of 0 switches the proxy off in the getProxy rows, whatever the server string says.
    qint32 ProxyEnable() const override { return m_enable; }

private:
    QString m_server;
    qint32 m_enable;
};

// The request of one photo as the dealer's script expects it, written out by hand.
QByteArray photoRequest(const QByteArray& requestLine, const QByteArray& host, const QByteArray& fileName,
                        const QByteArray& type, const QByteArray& content)
{
    // The body has one form-data part, Field1 = "test field", then one attachment File1 holding
    // the raw content bytes with no transfer encoding. Each part opens with "--" plus B, and the
    // body closes with "--" plus B plus "--". Content bytes that look like line breaks or dashes
    // stay as they are.
    const QByteArray body = "--" + B + "\r\n" + "Content-Disposition: form-data; name=\"Field1\"\r\n" + "\r\n" +
                            "test field\r\n" + "--" + B + "\r\n" +
                            "Content-Disposition: attachment; name=\"File1\"; filename=\"" + fileName + "\"\r\n" +
                            "Content-Type: " + type + "\r\n" + "\r\n" + content + "\r\n" + "--" + B + "--\r\n";
    // The headers come in a fixed order, and a blank line follows them. Content-Length counts only
    // the body bytes built above, so the expected value changes with the content size.
    return requestLine + "\r\n" + "Accept: */*\r\n" + "User-Agent: VELTRIS\r\n" + "Host: " + host + "\r\n" +
           "Content-Type: multipart/form-data, boundary=" + B + "\r\n" +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + "\r\n" + body;
}

// Each byte value from 0 to 255 appears once, in order. Any recoding of file content, such as a
// text conversion or a dropped NUL, changes these bytes and fails the comparison.
QByteArray allBytes()
{
    QByteArray bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    return bytes;
}

// Returns an empty string on success and the program's standard error otherwise. The callers'
// QCOMPARE against QString() therefore prints the tool's own error text. A run that takes longer
// than 60 seconds also counts as a failure.
QString run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // waitForFinished is checked first, so a process that timed out or failed to start is never
    // judged by its exit code alone.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

} // namespace

// Each private slot is a test function. A slot with the _data suffix supplies the rows for the
// slot of the same name, and init() runs before every row.
class UploadTest final : public QObject {
    Q_OBJECT

private:
    // Holds every file the tests write: photos, the settings file, certificates and keys. It also
    // serves as the archive folder of the session, so the uploaded file names are built under this
    // path.
    QTemporaryDir m_files;
    // Kept as a member so the database connection handed to Session() stays open for the whole
    // run.
    DbConnection m_db;
    // Every status text PhotoUpload reports, in the order reported. init() clears it, so first()
    // and last() refer to the current test only.
    QStringList m_statuses;
    // Rebuilt for each test in init(). slowLine replaces it with one whose callback also records
    // timing.
    std::unique_ptr<PhotoUpload> m_upload;
    // An empty server with the proxy switched off. It is the default source, so no upload picks up
    // the proxy of the machine running the tests.
    FixedProxy m_noProxy{QString(), 0};

    // Returns the absolute path of the written file. A short write calls qFatal, which aborts the
    // whole run rather than one test, because every caller relies on the file's exact bytes.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

    // The vehicle whose photos are sent: key 1.
    void openVehicle()
    {
        // Each run starts from a fresh SQLite dealer database, so the first vehicle added receives
        // key 1.
        m_db = TestDatabases::freshDealer(DbBackend::Sqlite);
        SessionState& s = Session();
        // The upload code reaches the database and the archive folder through Session(), not
        // through parameters.
        s.Connection = m_db;
        // The trailing slash matters. The tests expect the file name sent to be this folder
        // followed directly by the photo name, for example the temporary path plus "/1-002.jpg".
        s.ArchivePath = m_files.path() + u'/';
        DbRecordset vehicle;
        // Adds one vehicle row with only a plate number. The QCOMPARE after it confirms the key is
        // 1, the vehicle number that upload() always passes.
        OpenTable(vehicle, m_db, QStringLiteral("VEICOLI"));
        vehicle.AddNew();
        vehicle.Fields(u"TARGA").setValue(QStringLiteral("AB123CD"));
        vehicle.Update();
        QCOMPARE(vehicle.Fields(u"ID_CNT").Value().toInt(), 1);
    }

    // Always uploads for vehicle 1. The slot number becomes the three-digit suffix of the photo
    // name: slot 2 gives "1-002" plus the file's lowercase extension, and the link
    // "upload/foto/1-002.jpg".
    UploadResult upload(const QString& path, int slot) { return m_upload->UploadPhoto(1, path, slot); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        openVehicle();
        // Installed before any test runs, so every call to GetProxy() without an argument sees the
        // switched-off source until a test installs another.
        Seam<const ProxySource>::install(&m_noProxy);
    }
    // Removes the pointer to m_noProxy before the test object is destroyed.
    void cleanupTestCase() { Seam<const ProxySource>::install(nullptr); }

    // QTest runs this before each test function and before each data row, so every row starts with
    // empty statuses and a new PhotoUpload.
    void init()
    {
        m_statuses.clear();
        // The callback only appends, so the assertions see every status, including the
        // intermediate progress texts.
        m_upload = std::make_unique<PhotoUpload>([this](const QString& text) { m_statuses << text; });
        // Tests that set no base address get the empty one, which refusedOrUnknown relies on for
        // its second row.
        Session().UploadBaseUrl.clear();
    }

    void parseUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("proxyPrefix");
        QTest::addColumn<bool>("secure");

        // The base address shared by the direct and proxy rows. The path always ends in the script
        // name, as parseUrl's expected paths show.
        const QString url = QStringLiteral("http://www.example.it/dir/post_dump.php");
        QTest::newRow("direct") << url << QString() << "www.example.it"
                                << "/dir/post_dump.php" << 80 << QString() << false;
        // Surrounding blanks are trimmed from both the address and the proxy, so a blank-only
        // proxy counts as none. The scheme is matched case-insensitively, but the host keeps its
        // capitals.
        QTest::newRow("blanks and capitals") << "  HTTP://Www.Example.it/dir/post_dump.php  "
                                             << "  "
                                             << "Www.Example.it"
                                             << "/dir/post_dump.php" << 80 << QString() << false;
        // An address without a scheme is read as http with port 80.
        QTest::newRow("no scheme") << "www.example.it/post_dump.php" << QString() << "www.example.it"
                                   << "/post_dump.php" << 80 << QString() << false;
        QTest::newRow("no path") << "http://www.example.it" << QString() << "www.example.it"
                                 << "/" << 80 << QString() << false;
        // A bare name is taken as the host itself, with path "/".
        QTest::newRow("empty base address") << "post_dump.php" << QString() << "post_dump.php"
                                            << "/" << 80 << QString() << false;
        // An address of fewer than 6 characters yields an empty host and path but still port 80.
        QTest::newRow("shorter than 6") << "http:" << QString() << QString() << QString() << 80 << QString() << false;
        QTest::newRow("port in the address") << "http://127.0.0.1:8080/dir/post_dump.php" << QString() << "127.0.0.1"
                                             << "/dir/post_dump.php" << 8080 << QString() << false;
        // An IPv6 host keeps its brackets, so the port after the closing bracket is not confused
        // with the address's colons.
        QTest::newRow("IPv6 with port") << "http://[::1]:8080/x" << QString() << "[::1]"
                                        << "/x" << 8080 << QString() << false;
        // Through a proxy, Host and Port become the proxy's, and Proxy holds the scheme and server
        // to put in front of the path in the request line.
        QTest::newRow("proxy") << url << "proxy.local:8080"
                               << "proxy.local"
                               << "/dir/post_dump.php" << 8080 << "http://www.example.it" << false;
        // The server's own port 81 stays in the prefix, while the connection goes to the proxy's
        // port 3128.
        QTest::newRow("proxy, server with port") << "http://www.example.it:81/dir/post_dump.php"
                                                 << "proxy.local:3128"
                                                 << "proxy.local"
                                                 << "/dir/post_dump.php" << 3128 << "http://www.example.it:81" << false;
        // A proxy written without a port is reached on 80.
        QTest::newRow("proxy without port") << url << "proxy.local"
                                            << "proxy.local"
                                            << "/dir/post_dump.php" << 80 << "http://www.example.it" << false;
        // A proxy string of only 2 characters is ignored and the server is reached directly.
        QTest::newRow("proxy of 2 characters") << url << "ab"
                                               << "www.example.it"
                                               << "/dir/post_dump.php" << 80 << QString() << false;
        // https switches Secure on and defaults the port to 443.
        QTest::newRow("https") << "https://www.example.it/dir/post_dump.php" << QString() << "www.example.it"
                               << "/dir/post_dump.php" << 443 << QString() << true;
        // For https the proxy is not used, so the host and port stay the server's and the prefix
        // stays empty.
        QTest::newRow("https with port, proxy not used") << "HTTPS://127.0.0.1:8443/dir/post_dump.php"
                                                         << "proxy.local:8080"
                                                         << "127.0.0.1"
                                                         << "/dir/post_dump.php" << 8443 << QString() << true;
    }
    // QTEST compares each field with the column of the given name in the current row.
    void parseUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, proxy);
        UploadAddress target;
        target.ParseURL(url, proxy);
        QTEST(target.Host, "host");
        QTEST(target.Path, "path");
        // Port is cast to int to match the column type, since QTEST compares values of the same
        // type.
        QTEST(int(target.Port), "port");
        QTEST(target.Proxy, "proxyPrefix");
        QTEST(target.Secure, "secure");
    }

    // The Host line names the port unless it is the scheme's own; through a proxy it names the
    // proxy connected to.
    void hostHeader_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("header");
        QTest::newRow("http, port 80") << "http://www.example.it/dir/" << QString() << "www.example.it";
        QTest::newRow("http, port 80 written") << "http://www.example.it:80/dir/" << QString() << "www.example.it";
        QTest::newRow("http, port 8080") << "http://www.example.it:8080/dir/" << QString() << "www.example.it:8080";
        // Port 443 is the default only for https, so under http it stays in the Host line.
        QTest::newRow("http, port 443") << "http://www.example.it:443/dir/" << QString() << "www.example.it:443";
        QTest::newRow("https, port 443") << "https://www.example.it/dir/" << QString() << "www.example.it";
        QTest::newRow("https, port 8443") << "https://www.example.it:8443/" << QString() << "www.example.it:8443";
        // For IPv6 the port follows the closing bracket.
        QTest::newRow("IPv6 with port") << "http://[::1]:8080/dir/" << QString() << "[::1]:8080";
        QTest::newRow("proxy on 3128") << "http://www.example.it:81/dir/"
                                       << "proxy.local:3128"
                                       << "proxy.local:3128";
        // The proxy's port 80 is the http default, so it is left out.
        QTest::newRow("proxy on 80") << "http://www.example.it/dir/"
                                     << "proxy.local:80"
                                     << "proxy.local";
    }
    void hostHeader()
    {
        QFETCH(QString, url);
        QFETCH(QString, proxy);
        UploadAddress target;
        target.ParseURL(url, proxy);
        QTEST(target.HostHeader(), "header");
    }

    // A no_proxy list read as curl and wget read it.
    void noProxy_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("straight");
        // An empty list never bypasses the proxy.
        QTest::newRow("empty list") << QString() << "www.example.it" << 80 << false;
        QTest::newRow("star") << "*"
                              << "www.example.it" << 80 << true;
        QTest::newRow("same name") << "www.example.it"
                                   << "www.example.it" << 80 << true;
        QTest::newRow("letter case") << "WWW.Example.IT"
                                     << "www.example.it" << 80 << true;
        // An entry without a leading dot matches the domain itself and any host under it, as curl
        // reads it.
        QTest::newRow("domain covers a host") << "example.it"
                                              << "foto.example.it" << 80 << true;
        QTest::newRow("domain covers itself") << "example.it"
                                              << "example.it" << 80 << true;
        QTest::newRow("leading dot covers a host") << ".example.it"
                                                   << "foto.example.it" << 80 << true;
        QTest::newRow("leading dot covers the domain") << ".example.it"
                                                       << "example.it" << 80 << true;
        QTest::newRow("star dot") << "*.example.it"
                                  << "foto.example.it" << 80 << true;
        // A match must begin at a dot, so "example.it" does not cover "myexample.it".
        QTest::newRow("not a suffix of a word") << "example.it"
                                                << "myexample.it" << 80 << false;
        QTest::newRow("other domain") << "example.it"
                                      << "example.com" << 80 << false;
        // Entries are split on commas and trimmed, so blanks around an entry do not block a match.
        QTest::newRow("one of a list, with blanks") << "localhost, .intranet ,example.it"
                                                    << "foto.example.it" << 80 << true;
        QTest::newRow("separated by blanks") << "localhost intranet"
                                             << "intranet" << 80 << true;
        // Empty entries between separators are skipped, not taken as matching everything.
        QTest::newRow("empty entries") << ",,  ,example.it,"
                                       << "example.it" << 80 << true;
        // The trailing dot of a fully qualified host is dropped before the suffix comparison.
        QTest::newRow("trailing dot of the host") << "example.it"
                                                  << "www.example.it." << 80 << true;
        QTest::newRow("IPv4 address") << "192.168.1.10"
                                      << "192.168.1.10" << 80 << true;
        QTest::newRow("other IPv4 address") << "192.168.1.10"
                                            << "192.168.1.11" << 80 << false;
        // An entry with a prefix length is matched as an address range, here the first 8 bits.
        QTest::newRow("IPv4 range") << "10.0.0.0/8"
                                    << "10.20.30.40" << 80 << true;
        QTest::newRow("outside the range") << "10.0.0.0/8"
                                           << "11.0.0.1" << 80 << false;
        // A host name entry never matches a numeric address, and a partial address is not treated
        // as a domain suffix.
        QTest::newRow("name does not cover an address") << "example.it"
                                                        << "192.168.1.10" << 80 << false;
        QTest::newRow("address suffix is no domain") << "1.10"
                                                     << "192.168.1.10" << 80 << false;
        // The host arrives in brackets, as ParseURL keeps it, and matches an entry written with or
        // without them.
        QTest::newRow("IPv6 address") << "::1"
                                      << "[::1]" << 80 << true;
        QTest::newRow("IPv6 address in brackets") << "[::1]"
                                                  << "[::1]" << 80 << true;
        QTest::newRow("IPv6 range") << "fd00::/8"
                                    << "[fd12::5]" << 80 << true;
        // An entry with a port matches only connections to that port.
        QTest::newRow("port of the entry") << "example.it:8080"
                                           << "example.it" << 8080 << true;
        QTest::newRow("other port than the entry's") << "example.it:8080"
                                                     << "example.it" << 80 << false;
        QTest::newRow("IPv6 with port") << "[::1]:8080"
                                        << "[::1]" << 8080 << true;
        QTest::newRow("IPv6 with other port") << "[::1]:8080"
                                              << "[::1]" << 80 << false;
    }
    void noProxy()
    {
        QFETCH(QString, list);
        QFETCH(QString, host);
        QFETCH(int, port);
        // A true result means the connection goes straight to the server, skipping the proxy.
        QTEST(BypassesProxy(host, quint16(port), list), "straight");
    }

    // The extension is the file's own: a dot in a folder's name is none.
    void extensionOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        // The result is lowercase and has no dot. Only the part after the last separator counts,
        // and either separator kind is recognised on any platform.
        QTest::newRow("Windows path") << "C:\\Foto\\IMG_1.JPG"
                                      << "jpg";
        QTest::newRow("last dot of the name") << "/foto/auto.2024.Jpeg"
                                              << "jpeg";
        QTest::newRow("dotted folder, no extension") << "/home/mario.rossi/foto/IMG" << QString();
        QTest::newRow("dotted Windows folder, no extension") << "C:\\mario.rossi\\foto\\IMG" << QString();
        QTest::newRow("dotted folder and extension") << "/home/mario.rossi/foto/IMG.gif"
                                                     << "gif";
        // A name ending in a dot, and a path of fewer than 3 characters, both give no extension.
        QTest::newRow("name ending in a dot") << "/foto/IMG." << QString();
        QTest::newRow("shorter than 3") << ".b" << QString();
    }
    void extensionOf()
    {
        QFETCH(QString, path);
        QTEST(ExtensionOf(path), "extension");
    }

    void getProxy_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("enable");
        QTest::addColumn<QString>("proxy");
        // In a semicolon list only the http= entry is taken, and the key is matched
        // case-insensitively.
        QTest::newRow("http entry first")
            << "http=proxy.local:8080;https=proxy.local:8443;ftp=f:21" << 1 << "proxy.local:8080";
        QTest::newRow("http entry last, capitals") << "ftp=f:21;HTTP=proxy.local:8080" << 1 << "proxy.local:8080";
        QTest::newRow("http entry, switched off") << "http=proxy.local:8080" << 0 << QString();
        // A value without "=" is one proxy for every protocol.
        QTest::newRow("one proxy for all") << "proxy.local:3128" << 1 << "proxy.local:3128";
        QTest::newRow("one proxy, switched off") << "proxy.local:3128" << 0 << QString();
        // A list without an http entry gives no proxy even when the flag is on.
        QTest::newRow("entries without http") << "https=proxy.local:8443;ftp=f:21" << 1 << QString();
        QTest::newRow("nothing") << QString() << 1 << QString();
    }
    void getProxy()
    {
        QFETCH(QString, server);
        QFETCH(int, enable);
        // Passes the source explicitly instead of going through the installed seam.
        QTEST(GetProxy(FixedProxy(server, enable)), "proxy");
    }

    // Away from Windows the two values come from the settings file; http_proxy stands in for
    // a server the file does not name.
    void proxyFromSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("proxy");
        // When the file names a server, it is used and the http_proxy variable is ignored.
        QTest::newRow("file") << "[proxy]\nProxyServer=\"http=proxy.local:8080;ftp=f:21\"\nProxyEnable=1\n"
                              << "http://env.local:3128/"
                              << "proxy.local:8080";
        QTest::newRow("file, switched off") << "[proxy]\nProxyServer=proxy.local:8080\nProxyEnable=0\n"
                                            << QString() << QString();
        QTest::newRow("environment") << QString() << "http://env.local:3128/"
                                     << "env.local:3128";
        // A server taken from the environment gets port 80 when none is given, unlike a server
        // from the file.
        QTest::newRow("environment without port") << QString() << "env.local"
                                                  << "env.local:80";
        // ProxyEnable=0 in the file also silences http_proxy.
        QTest::newRow("environment switched off in the file") << "[proxy]\nProxyEnable=0\n"
                                                              << "http://env.local:3128/" << QString();
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void proxyFromSettings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, environment);
        // Every row overwrites the same settings file. An empty ini column leaves an empty file.
        const QString settings = writeFile(QStringLiteral("veltris.ini"), ini.toUtf8());
        // The VELTRIS_CONFIG variable is pointed at the file written above.
        qputenv("VELTRIS_CONFIG", settings.toUtf8());
        // An empty environment column still sets http_proxy, but to an empty value.
        qputenv("http_proxy", environment.toUtf8());
        // Uninstalling the seam makes GetProxy() read the settings file and the environment.
        Seam<const ProxySource>::install(nullptr);
        const QString proxy = GetProxy();
        // The seam and the environment are restored before QTEST, because a failing QTEST returns
        // at once and would otherwise leave them changed for later tests.
        Seam<const ProxySource>::install(&m_noProxy);
        qunsetenv("http_proxy");
        qunsetenv("VELTRIS_CONFIG");
        QTEST(proxy, "proxy");
    }

    void mimeTypeOf_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("type");
        // The extension is matched case-insensitively and through the same last-name rule as
        // ExtensionOf.
        QTest::newRow("bmp") << "/foto/57-001.bmp"
                             << "image/bmp";
        QTest::newRow("GIF") << "/foto/57-001.GIF"
                             << "image/gif";
        QTest::newRow("jpg") << "C:\\Foto\\57-002.jpg"
                             << "image/jpeg";
        QTest::newRow("jpeg") << "57-002.Jpeg"
                              << "image/jpeg";
        QTest::newRow("swf") << "a.swf"
                             << "application/x-shockwave-flash";
        QTest::newRow("mpg") << "a.mpg"
                             << "video/mpeg";
        QTest::newRow("mpeg") << "a.mpeg"
                              << "video/mpeg";
        QTest::newRow("wmv") << "a.wmv"
                             << "video/x-ms-wmv";
        QTest::newRow("avi") << "a.avi"
                             << "video/avi";
        // An extension outside the table, such as png, falls back to text/plain.
        QTest::newRow("png") << "a.png"
                             << "text/plain";
        QTest::newRow("no extension") << "/foto/57-003."
                                      << "text/plain";
        QTest::newRow("no dot") << "/foto/IMG"
                                << "text/plain";
        // A dot in a folder name gives no type, since the file name itself has no extension.
        QTest::newRow("dot in a folder only") << "/foto.gif/IMG"
                                              << "text/plain";
    }
    void mimeTypeOf()
    {
        QFETCH(QString, fileName);
        QTEST(MimeTypeOf(fileName), "type");
    }

    // The request bytes, compared with requests written out by hand.
    void request_data()
    {
        // With a proxy, this column holds the server prefix that is put before the path. The host
        // column fills the Host line.
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QList<QStringList>>("fields"); // name, value
        QTest::addColumn<QList<QStringList>>("files");  // name, file name, content (Latin-1), type
        QTest::addColumn<QByteArray>("expected");

        // Takes only the first 10 bytes, so the content ends in CR LF, a line break inside file
        // data that must pass through unchanged.
        const QByteArray jpeg("\xFF\xD8\xFF\xE0JFIF\r\n--", 10);
        const QList<QStringList> field{{QStringLiteral("Field1"), QStringLiteral("test field")}};
        // Content travels as a Latin-1 QString and request() turns it back with toLatin1, which
        // gives the same bytes for every value from 0 to 255.
        const QList<QStringList> photo{{QStringLiteral("File1"), QStringLiteral("C:\\Foto\\57-002.jpg"),
                                        QString::fromLatin1(jpeg), QStringLiteral("image/jpeg")}};
        QTest::newRow("photo, direct") << QString() << "www.example.it" << field << photo
                                       << photoRequest("POST /dir/post_dump.php HTTP/1.0", "www.example.it",
                                                       "C:\\Foto\\57-002.jpg", "image/jpeg", jpeg);
        // The request line carries the server prefix before the path, and the Host line names the
        // proxy.
        QTest::newRow("photo, through a proxy")
            << "http://www.example.it"
            << "proxy.local" << field << photo
            << photoRequest("POST http://www.example.it/dir/post_dump.php HTTP/1.0", "proxy.local",
                            "C:\\Foto\\57-002.jpg", "image/jpeg", jpeg);
        // A file with no extension, holding every byte value, sent as text/plain with its bytes
        // unchanged.
        QTest::newRow("bytes 0-255") << QString() << "www.example.it" << field
                                     << QList<QStringList>{{QStringLiteral("File1"), QStringLiteral("/foto/57-001."),
                                                            QString::fromLatin1(allBytes()),
                                                            QStringLiteral("text/plain")}}
                                     << photoRequest("POST /dir/post_dump.php HTTP/1.0", "www.example.it",
                                                     "/foto/57-001.", "text/plain", allBytes());

        // With no parts, the body is the opening delimiter followed directly by the closing one.
        const QByteArray nothing = "--" + B + "\r\n--" + B + "--\r\n";
        QTest::newRow("neither fields nor files")
            << QString() << "h" << QList<QStringList>{} << QList<QStringList>{}
            << "POST /dir/post_dump.php HTTP/1.0\r\nAccept: */*\r\nUser-Agent: VELTRIS\r\nHost: h\r\n"
               "Content-Type: multipart/form-data, boundary=" +
                   B + "\r\nContent-Length: " + QByteArray::number(nothing.size()) + "\r\n\r\n" + nothing;

        // An empty value still gets its blank line. Fields go out in the order added. An empty
        // file name is written as filename="" with an empty body.
        const QByteArray empties = "--" + B + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n\r\n--" + B +
                                   "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\nprezzo 10\xE2\x82\xAC\r\n--" +
                                   B + "\r\nContent-Disposition: attachment; name=\"F\"; filename=\"\"\r\n" +
                                   "Content-Type: text/plain\r\n\r\n\r\n--" + B + "--\r\n";
        // Content-Length is computed from the replaced bytes, since the euro sign takes 3 bytes in
        // UTF-8 but 1 in the form data sent.
        QByteArray winAnsi = empties;
        winAnsi.replace("10\xE2\x82\xAC", "10\x80"); // the euro sign is one Windows ANSI byte
        QTest::newRow("empty value, empty file, two fields in order")
            << QString() << "h"
            << QList<QStringList>{{QStringLiteral("a"), QString()}, {QStringLiteral("b"), QStringLiteral("prezzo 10€")}}
            << QList<QStringList>{{QStringLiteral("F"), QString(), QString(), QStringLiteral("text/plain")}}
            << "POST /dir/post_dump.php HTTP/1.0\r\nAccept: */*\r\nUser-Agent: VELTRIS\r\nHost: h\r\n"
               "Content-Type: multipart/form-data, boundary=" +
                   B + "\r\nContent-Length: " + QByteArray::number(winAnsi.size()) + "\r\n\r\n" + winAnsi;

        // A quote or a line break in a folder name cannot end the disposition header.
        QTest::newRow("quote and line break in the file name")
            << QString() << "www.example.it" << field
            << QList<QStringList>{{QStringLiteral("File1"), QStringLiteral("/a\"b\r\nc/57-001.gif"),
                                   QStringLiteral("GIF"), QStringLiteral("image/gif")}}
            << photoRequest("POST /dir/post_dump.php HTTP/1.0", "www.example.it", "/a%22b%0D%0Ac/57-001.gif",
                            "image/gif", "GIF");
    }
    // Builds the request from parts, as PhotoUpload would, but with fixed host, path, agent and
    // boundary, so the bytes can be compared whole.
    void request()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, host);
        QFETCH(QList<QStringList>, fields);
        QFETCH(QList<QStringList>, files);
        QFETCH(QByteArray, expected);
        UploadRequest request;
        request.Host = host;
        request.Proxy = proxy;
        request.Path = QStringLiteral("/dir/post_dump.php");
        request.UserAgent = QStringLiteral("VELTRIS");
        request.MimeBoundary = QString::fromLatin1(B);
        for (const QStringList& f : fields)
            request.AddFormData(f[0], f[1]);
        for (const QStringList& f : files)
            request.AddFile(f[0], f[1], f[2].toLatin1(), f[3]);
        // No row contains the boundary word. This check confirms it before the full request is
        // compared.
        QVERIFY(!request.BoundaryInData());
        QCOMPARE(request.GetPOSTQuery(), expected);
    }

    // The boundary is a word of letters, and a file that holds it is not sent.
    void boundaryInData()
    {
        // UploadBoundary is the word real uploads use, so the expected requests above match what
        // goes over the wire.
        QCOMPARE(QByteArray(UploadBoundary), B);
        for (char c : B)
            QVERIFY((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
        // The server is started only so the test can show that no connection reached it.
        LoopbackServer server(LoopbackServer::Answer, Ok);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        // The photo content contains B between other bytes, so the clash is inside the data, not
        // at its edges.
        const QString path = writeFile(QStringLiteral("clash.jpg"), "JFIF" + B + "JFIF");
        QCOMPARE(upload(path, 1).outcome, UploadOutcome::BoundaryInData);
        // Zero connections shows that the boundary check runs before connecting.
        QCOMPARE(server.connections, 0);
        QVERIFY(m_statuses.last().contains(QStringLiteral("upload non eseguito")));
    }

    // Uploads to a server of the test's own on loopback: what arrives, and how each kind of
    // answer ends the upload. The link is handed back for the slot in every case; the slot
    // takes it only when Sent.
    void answers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<UploadOutcome>("outcome");
        QTest::addColumn<QString>("status");
        // Any 2xx status line ends as Sent, whether the reply is HTTP/1.0 or HTTP/1.1.
        QTest::newRow("200") << int(LoopbackServer::Answer) << Ok << UploadOutcome::Sent << "Pronto";
        QTest::newRow("201, HTTP/1.1") << int(LoopbackServer::Answer) << QByteArray("HTTP/1.1 201 Created\r\n\r\n")
                                       << UploadOutcome::Sent << "Pronto";
        // Other replies are quoted in the status: the first line of an HTTP reply, or the raw text
        // when it is not HTTP.
        QTest::newRow("500") << int(LoopbackServer::Answer) << Error500 << UploadOutcome::Refused
                             << "Il server 127.0.0.1 ha risposto \"HTTP/1.0 500 Internal Server Error\": upload non "
                                "riuscito";
        QTest::newRow("not HTTP") << int(LoopbackServer::Answer) << QByteArray("OK") << UploadOutcome::Refused
                                  << "Il server 127.0.0.1 ha risposto \"OK\": upload non riuscito";
        // A server that accepts and closes without a byte of reply gives a separate outcome from a
        // refusal.
        QTest::newRow("closes at once") << int(LoopbackServer::CloseAtOnce) << QByteArray()
                                        << UploadOutcome::ClosedWithoutReply
                                        << "Il server 127.0.0.1 ha chiuso la connessione senza rispondere: upload "
                                           "non riuscito";
    }
    void answers()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, answer);
        LoopbackServer server(LoopbackServer::Mode(mode), answer);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/dir/").arg(server.port());
        // 256 times 300 is 76800 bytes, more than nine reads of 8192, so the send goes through
        // several rounds of progress.
        const QByteArray content = allBytes().repeated(300); // more than one read of 8192
        // The uppercase extension tests that the photo name uses the lowercase form.
        const QString path = writeFile(QStringLiteral("IMG_1.JPG"), content);

        const UploadResult result = upload(path, 2);

        QTEST(result.outcome, "outcome");
        // The link is checked even for failed outcomes, since it is returned in every case.
        QCOMPARE(result.link, QStringLiteral("upload/foto/1-002.jpg"));
        QTEST(m_statuses.last(), "status");
        // The first status names the host, and the second is the waiting text. Only the statuses
        // between these and the last one are checked against the pattern.
        QCOMPARE(m_statuses.first(), QStringLiteral("Mi sto connettendo al 127.0.0.1"));
        QCOMPARE(server.connections, 1);
        QCOMPARE(m_statuses.value(1), QStringLiteral("attendi..."));
        // Then how much has gone, and the seconds left once it has all gone.
        static const QRegularExpression progress(
            QStringLiteral(R"(^(Invio \d{1,3}%…|In attesa di risposta 127\.0\.0\.1\.\.\. \d+)$)"));
        // mid(2, size - 3) skips the two opening statuses and the final one.
        for (const QString& status : m_statuses.mid(2, m_statuses.size() - 3))
            QVERIFY2(progress.match(status).hasMatch(), qPrintable(status));
        if (mode == LoopbackServer::Answer) {
            // The port, not the default one, is part of the Host line.
            QCOMPARE(server.received,
                     photoRequest("POST /dir/post_dump.php HTTP/1.0", "127.0.0.1:" + QByteArray::number(server.port()),
                                  (m_files.path() + QStringLiteral("/1-002.jpg")).toLatin1(), "image/jpeg", content));
        }
    }

    // A server that never answers: the status counts the seconds down, the upload fails after
    // 10 seconds, and the connection is closed then.
    void noAnswer()
    {
        // The server accepts the connection and reads, but never replies.
        LoopbackServer server(LoopbackServer::Silent);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        const QString path = writeFile(QStringLiteral("a.gif"), "GIF89a");
        QElapsedTimer clock;
        clock.start();
        const UploadResult result = upload(path, 8);

        QCOMPARE(result.outcome, UploadOutcome::NoReply);
        // The window around 10 seconds allows for timer slack on a busy machine.
        QVERIFY2(clock.elapsed() >= 9500 && clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QStringList countdown;
        // One status per second, counting 10 down to 1, placed just after the two opening
        // statuses.
        for (int left = 10; left >= 1; --left)
            countdown << QStringLiteral("In attesa di risposta 127.0.0.1... %1").arg(left);
        QCOMPARE(m_statuses.mid(2, 10), countdown);
        QCOMPARE(m_statuses.last(),
                 QStringLiteral("Nessuna risposta dal server 127.0.0.1 entro 10 secondi: upload non riuscito"));
        // QTRY_VERIFY keeps the event loop turning until the server sees the client close its end.
        QTRY_VERIFY(server.peerClosed);
        // The first 30 bytes are exactly the request line and its CR LF. A base address with no
        // path puts the script at the root.
        QCOMPARE(server.received.left(30), QByteArray("POST /post_dump.php HTTP/1.0\r\n"));
    }

    void refusedOrUnknown_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("host");
        // The probe takes a free port and closes when the block ends, so nothing listens there and
        // the connection is refused.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:%1/").arg(closedPort) << "127.0.0.1";
        // An empty base address parses to the host "post_dump.php", as in parseUrl, and connecting
        // to it fails.
        QTest::newRow("empty base address") << QString() << "post_dump.php";
    }
    void refusedOrUnknown()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, host);
        Session().UploadBaseUrl = baseUrl;
        // The failure reaches the support log too.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Non riesco a connettermi al ") + host));
        const UploadResult result = upload(writeFile(QStringLiteral("b.jpg"), "x"), 1);
        QCOMPARE(result.outcome, UploadOutcome::ConnectFailed);
        QCOMPARE(m_statuses.last(), QStringLiteral("Non riesco a connettermi al ") + host);
    }

    // A photo whose file is gone is not sent.
    void fileMissing()
    {
        LoopbackServer server(LoopbackServer::Answer, Ok);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        // This path is never written, so the file does not exist.
        const QString path = m_files.filePath(QStringLiteral("sparita.jpg"));
        const UploadResult result = upload(path, 3);
        QCOMPARE(result.outcome, UploadOutcome::FileMissing);
        // The only status is the missing-file one, so the upload stops before the connecting
        // status.
        QCOMPARE(m_statuses, QStringList{QStringLiteral("File non trovato: ") + path});
        // The short wait lets the server's event loop register any connection before the count is
        // checked.
        QTest::qWait(50);
        QCOMPARE(server.connections, 0);
    }

    // Through a proxy the request names the server in full and goes to the proxy's port.
    void throughProxy()
    {
        LoopbackServer proxy(LoopbackServer::Answer, Ok);
        // Only the http entry points at the loopback server. The ftp entry must be ignored.
        const FixedProxy setting(QStringLiteral("http=127.0.0.1:%1;ftp=f:21").arg(proxy.port()), 1);
        Seam<const ProxySource>::install(&setting);
        // The server host is never contacted directly. Everything goes to the proxy.
        Session().UploadBaseUrl = QStringLiteral("http://www.example.it/dir/");
        const QString path = writeFile(QStringLiteral("c.bmp"), "BM");
        const UploadResult result = upload(path, 4);
        // Restored before the checks, since a failing QCOMPARE returns early.
        Seam<const ProxySource>::install(&m_noProxy);

        QCOMPARE(result.outcome, UploadOutcome::Sent);
        // The request line names the server in full, and the Host line carries the proxy's address
        // with its port.
        QCOMPARE(proxy.received,
                 photoRequest("POST http://www.example.it/dir/post_dump.php HTTP/1.0",
                              "127.0.0.1:" + QByteArray::number(proxy.port()),
                              (m_files.path() + QStringLiteral("/1-004.bmp")).toLatin1(), "image/bmp", "BM"));
    }

    // A file without an extension in a folder with a dot: the photo name keeps the vehicle
    // number and gets no extension.
    void photoWithoutExtension()
    {
        LoopbackServer server(LoopbackServer::Answer, Ok);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("mario.rossi/foto")));
        // The folder's dot must not be taken for an extension.
        const UploadResult result = upload(writeFile(QStringLiteral("mario.rossi/foto/IMG"), "JFIF"), 2);
        QCOMPARE(result.outcome, UploadOutcome::Sent);
        // The photo name keeps its trailing dot with no extension after it, and the type falls
        // back to text/plain.
        QCOMPARE(result.link, QStringLiteral("upload/foto/1-002."));
        QVERIFY(server.received.contains("filename=\"" +
                                         m_files.filePath(QStringLiteral("mario.rossi/foto/1-002.")).toLatin1() +
                                         "\"\r\nContent-Type: text/plain\r\n"));
    }

    // A server the no_proxy list names is reached straight, past the proxy of the settings.
    void noProxyGoesStraight()
    {
        LoopbackServer proxy(LoopbackServer::Answer, Ok);
        LoopbackServer server(LoopbackServer::Answer, Ok);
        // One proxy for all protocols, which the no_proxy entry must override.
        const FixedProxy setting(QStringLiteral("127.0.0.1:%1").arg(proxy.port()), 1);
        Seam<const ProxySource>::install(&setting);
        qputenv("no_proxy", "intranet.local,127.0.0.0/8");
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        const UploadResult result = upload(writeFile(QStringLiteral("f.jpg"), "JFIF"), 1);
        qunsetenv("no_proxy");
        Seam<const ProxySource>::install(&m_noProxy);
        QCOMPARE(result.outcome, UploadOutcome::Sent);
        // No connection reached the proxy, and the request line carries only the path, as for a
        // direct send.
        QCOMPARE(proxy.connections, 0);
        QVERIFY(server.received.startsWith("POST /post_dump.php HTTP/1.0\r\n"));
    }

    // A server on a slow line takes 2 MB in about 20 seconds: the status tells how much has
    // gone, and the time for the answer starts only once it all has, so the upload succeeds.
    void slowLine()
    {
        LoopbackServer server(LoopbackServer::Answer, Ok);
        // The server reads slowly, so sending 2 MB takes about 20 seconds.
        server.readSlowly(10 * 1024); // 100 KB a second
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        // 256 times 8192 is 2 MiB of content.
        const QByteArray content = allBytes().repeated(8 * 1024);
        QElapsedTimer clock;
        clock.start();
        qint64 waitingSince = -1;
        // The replacement callback also records when the first waiting status arrives. The locals
        // it captures by reference outlive the upload, which returns before this test ends.
        m_upload = std::make_unique<PhotoUpload>([&](const QString& text) {
            m_statuses << text;
            if (waitingSince < 0 && text.startsWith(QLatin1String("In attesa")))
                waitingSince = clock.elapsed();
        });
        const UploadResult result = upload(writeFile(QStringLiteral("grande.jpg"), content), 7);

        QCOMPARE(result.outcome, UploadOutcome::Sent);
        QCOMPARE(result.link, QStringLiteral("upload/foto/1-007.jpg"));
        // Over 15 seconds in total, with waiting starting after 12, while noAnswer fails after 10.
        // So the reply timer must not count sending time.
        QVERIFY2(clock.elapsed() > 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(waitingSince > 12000, qPrintable(QString::number(waitingSince)));
        QCOMPARE(m_statuses.last(), QStringLiteral("Pronto"));
        QVERIFY(server.received.endsWith("--" + B + "--\r\n"));
        // The share sent grows, and shows often.
        QList<int> shares;
        static const QRegularExpression share(QStringLiteral(R"(^Invio (\d+)%…$)"));
        for (const QString& status : std::as_const(m_statuses))
            if (const QRegularExpressionMatch m = share.match(status); m.hasMatch())
                shares << m.captured(1).toInt();
        // At least 20 progress statuses, never decreasing and never above 100.
        QVERIFY2(shares.size() >= 20, qPrintable(m_statuses.join(u' ')));
        QVERIFY(std::is_sorted(shares.begin(), shares.end()));
        QVERIFY(shares.last() <= 100);
    }

    // A server that stops reading halfway: the upload ends once nothing has moved for a while,
    // with how far it got, and the connection is closed.
    void lineStops()
    {
        LoopbackServer server(LoopbackServer::Answer, Ok);
        // The reported share is expected to fall between 40 and 99 percent, so the server stops
        // reading partway.
        server.readSlowly(50 * 1024, 1024 * 1024);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        const QString path = writeFile(QStringLiteral("ferma.jpg"), allBytes().repeated(8 * 1024));
        const QRegularExpression stopped(
            QStringLiteral(R"(^Il server 127\.0\.0\.1 non riceve più dati da 20 secondi \(inviato il (\d+)%\): )"
                           R"(upload non riuscito$)"));
        // The stall text is also logged as a warning, and the regular expression matches any
        // share.
        QTest::ignoreMessage(QtWarningMsg, stopped);
        QElapsedTimer clock;
        clock.start();
        const UploadResult result = upload(path, 1);

        QCOMPARE(result.outcome, UploadOutcome::Stalled);
        // Ending takes at least StallSeconds, the idle time after which the upload gives up.
        QVERIFY2(clock.elapsed() >= PhotoUpload::StallSeconds * 1000, qPrintable(QString::number(clock.elapsed())));
        const QRegularExpressionMatch m = stopped.match(m_statuses.last());
        QVERIFY2(m.hasMatch(), qPrintable(m_statuses.last()));
        // The share in the status must reflect the bytes that actually moved, not 0 or 100.
        QVERIFY2(m.captured(1).toInt() >= 40 && m.captured(1).toInt() < 100, qPrintable(m.captured(1)));
        // Reading resumes so the server drains the buffered data and reaches the close.
        server.readSlowly(1024 * 1024); // reading on, it finds the connection closed
        QTRY_VERIFY(server.peerClosed);
    }

    // A second upload closes the connection of the first, which ends without a status of its
    // own; Close() (the window closing) ends a wait at once.
    void secondUploadAndClose()
    {
        LoopbackServer silent(LoopbackServer::Silent);
        LoopbackServer answering(LoopbackServer::Answer, Ok);
        const QString path = writeFile(QStringLiteral("d.jpg"), "JFIF");
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(silent.port());
        // Starts as Interrupted, so if the timer never fires the later Sent check fails.
        UploadResult second{UploadOutcome::Interrupted, {}};
        // The timer can only fire while the first upload waits, because upload() runs the event
        // loop until it ends. The second upload therefore starts inside the first, on the same
        // PhotoUpload.
        QTimer::singleShot(300, this, [&] {
            Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(answering.port());
            second = upload(path, 2);
        });
        QElapsedTimer clock;
        clock.start();
        const UploadResult first = upload(path, 1);

        // The first upload returns Interrupted and adds no status of its own, so the last one is
        // the second's.
        QCOMPARE(first.outcome, UploadOutcome::Interrupted);
        QCOMPARE(second.outcome, UploadOutcome::Sent);
        // Well under 10 seconds, so the first upload did not wait for its reply timer.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(m_statuses.last(), QStringLiteral("Pronto"));
        QTRY_VERIFY(silent.peerClosed);

        LoopbackServer another(LoopbackServer::Silent);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(another.port());
        // Close() during the wait ends the upload at once as Interrupted, and the connection is
        // closed.
        QTimer::singleShot(300, this, [&] { m_upload->Close(); });
        clock.restart();
        QCOMPARE(upload(path, 3).outcome, UploadOutcome::Interrupted);
        QVERIFY(clock.elapsed() < 5000);
        QTRY_VERIFY(another.peerClosed);
    }

    // The upload as the dealer's PHP script receives it: PHP's own multipart parser takes the
    // body apart and the script keeps the file under the photo name.
    void phpScript()
    {
        // The upload is checked against PHP's own multipart parser.
        const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
        if (php.isEmpty()) {
            // On a CI machine a missing php is a failure, but elsewhere the test is skipped.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("php is missing: scripts/deps installs php-cli");
            QSKIP("php is not installed (scripts/deps installs php-cli)");
        }
        QTemporaryDir site;
        QVERIFY(QDir(site.path()).mkpath(QStringLiteral("dir")));
        QVERIFY(QDir(site.path()).mkpath(QStringLiteral("upload/foto")));
        // The script comes from the path in the VELTRIS_POST_DUMP macro and is copied under dir/,
        // where the base address points.
        QVERIFY(QFile::copy(QStringLiteral(VELTRIS_POST_DUMP), site.filePath(QStringLiteral("dir/post_dump.php"))));
        // A free port is found the same way as in refusedOrUnknown_data.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        // php -S serves the folder as its document root. Merged channels let its output join the
        // failure message.
        server.start(
            php, {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-t"), site.path()});
        QVERIFY(server.waitForStarted());
        // The server is polled until it accepts connections, for at most 10 seconds, so the upload
        // does not race its startup.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port);
                return probe.waitForConnected(200);
            }(),
            10000);

        QByteArray content = allBytes().repeated(40);
        // Byte runs that resemble a delimiter but differ from it must not end the part early in
        // PHP's parser.
        content += QByteArray("\r\n--\r\n--") + B.left(10) + "\r\n"; // near misses of a delimiter
        const QString path = writeFile(QStringLiteral("IMG_9.JPG"), content);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/dir/").arg(port);
        const UploadResult result = upload(path, 5);
        // The server is stopped before any check, so a failing check cannot leave it running, and
        // its output can still be read.
        server.terminate();
        server.waitForFinished();

        QVERIFY2(result.outcome == UploadOutcome::Sent,
                 qPrintable(m_statuses.join(u'\n') + QString::fromLocal8Bit(server.readAll())));
        QCOMPARE(result.link, QStringLiteral("upload/foto/1-005.jpg"));
        // The script keeps the file at the link path under the document root, with the content
        // checked byte for byte.
        QFile kept(site.filePath(result.link));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        // The .txt file beside it lists the photo name, the type and the form field the script
        // received.
        QFile told(site.filePath(result.link + QStringLiteral(".txt")));
        QVERIFY(told.open(QIODevice::ReadOnly));
        QCOMPARE(told.readAll(), QByteArray("name=1-005.jpg\ntype=image/jpeg\nField1=test field\n"));
    }

    // https:// goes over TLS with the server's certificate checked: a certificate from a
    // trusted authority uploads, a self-signed one is refused before anything is sent.
    void https_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted certificate") << true;
        QTest::newRow("self-signed certificate") << false;
    }
    void https()
    {
        QFETCH(bool, trusted);
        // Without a TLS backend the test fails instead of being skipped.
        if (!QSslSocket::supportsSsl())
            QFAIL("no TLS backend");
        const QString dir = m_files.path();
        const QString openssl = QStringLiteral("openssl");
        // A P-256 EC key for each certificate. -nodes leaves the key unencrypted, so QSslKey can
        // read it without a passphrase.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        writeFile(QStringLiteral("san.ext"), "subjectAltName=IP:127.0.0.1\n");
        if (trusted) {
            // In the first row, a test authority is created first, then a request for the server
            // key, and then the certificate is signed with that authority.
            QCOMPARE(run(openssl,
                         QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                             QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                         QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=Prova VELTRIS CA")},
                         dir),
                     QString());
            QCOMPARE(run(openssl,
                         QStringList{QStringLiteral("req")} + ec +
                             QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                         QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                         QStringLiteral("/CN=127.0.0.1")},
                         dir),
                     QString());
            QCOMPARE(run(openssl,
                         {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                          QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                          QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                          QStringLiteral("-out"), QStringLiteral("server.crt"), QStringLiteral("-days"),
                          QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("san.ext")},
                         dir),
                     QString());
        } else {
            // In the second row the server certificate signs itself but carries the same name and
            // subjectAltName, so only the issuer differs between the rows.
            QCOMPARE(run(openssl,
                         QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                             QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                         QStringLiteral("-out"), QStringLiteral("server.crt"), QStringLiteral("-days"),
                                         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")},
                         dir),
                     QString());
        }
        // Returns an empty array when a file cannot be read.
        auto read = [&](const QString& name) {
            QFile file(m_files.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Saved so the default configuration can be put back after the upload.
        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        if (trusted) {
            QSslConfiguration withTestAuthority = original;
            withTestAuthority.addCaCertificates(QSslCertificate::fromData(read(QStringLiteral("ca.crt"))));
            // Adding the test authority to the default configuration lets the client's
            // verification accept the server certificate signed by it.
            QSslConfiguration::setDefaultConfiguration(withTestAuthority);
        }
        auto* tls = new QSslServer;
        QSslConfiguration serverSide = QSslConfiguration::defaultConfiguration();
        serverSide.setLocalCertificate(QSslCertificate(read(QStringLiteral("server.crt"))));
        serverSide.setPrivateKey(QSslKey(read(QStringLiteral("server.key")), QSsl::Ec));
        // The server does not ask the client for a certificate.
        serverSide.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(serverSide);
        LoopbackServer server(LoopbackServer::Answer, Ok, tls);

        // An https base address makes the upload connect with TLS.
        Session().UploadBaseUrl = QStringLiteral("https://127.0.0.1:%1/dir/").arg(server.port());
        const UploadResult result = upload(writeFile(QStringLiteral("e.jpg"), allBytes()), 6);
        // Restored before the checks, since a failing check returns at once.
        QSslConfiguration::setDefaultConfiguration(original);

        if (trusted) {
            QCOMPARE(result.outcome, UploadOutcome::Sent);
            QCOMPARE(server.received,
                     photoRequest("POST /dir/post_dump.php HTTP/1.0", "127.0.0.1:" + QByteArray::number(server.port()),
                                  (m_files.path() + QStringLiteral("/1-006.jpg")).toLatin1(), "image/jpeg",
                                  allBytes()));
        } else {
            QCOMPARE(result.outcome, UploadOutcome::CertificateRejected);
            QCOMPARE(m_statuses.last(),
                     QStringLiteral("Il certificato del server 127.0.0.1 non è valido: upload non eseguito"));
            // Nothing arrived, so the certificate was rejected during the handshake, before the
            // request was written.
            QCOMPARE(server.received, QByteArray());
        }
    }
};

// Runs the tests under QCoreApplication, with no GUI, and provides the event loop the loopback
// servers and timers need.
QTEST_GUILESS_MAIN(UploadTest)
#include "tst_upload.moc"
