/*
 * Splits an upload URL and optional proxy text into the host and port to connect to, the request
 * path and, for plain http through a proxy, the absolute prefix of the request line.
 */
#include "core/photos/UploadAddress.h"

namespace {

// "host:port" or "[v6 address]:port" split at the port's colon; the port is 0 when it is not a
// number from 1 to 65535.
std::pair<QString, quint16> splitPort(const QString& hostAndPort, quint16 otherwise)
{
    // Only a port after a plain host or after "]" is split off: "[::1]:81" gives "[::1]" and 81,
    // while "::1" stays whole with the default.
    const qsizetype colon = hostAndPort.lastIndexOf(u':');
    if (colon < 0 || hostAndPort.indexOf(u']', colon) >= 0 ||
        (!hostAndPort.startsWith(u'[') && hostAndPort.indexOf(u':') != colon))
        return {hostAndPort, otherwise};
    bool number = false;
    const uint port = QStringView(hostAndPort).mid(colon + 1).toUInt(&number);
    return {hostAndPort.left(colon), quint16(number && port <= 65535 ? port : 0)};
}

} // namespace

void UploadAddress::ParseURL(const QString& url, const QString& proxyText)
{
    Host.clear();
    Path.clear();
    Port = 80;
    Proxy.clear();
    Secure = false;

    QString rest = url.trimmed();
    if (rest.size() < 6)
        return;
    if (rest.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        Secure = rest.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
        const qsizetype slash = rest.indexOf(u'/', 4);
        if (slash >= 0)
            rest = rest.mid(slash + 2);
    }
    const qsizetype slash = rest.indexOf(u'/');
    Path = slash >= 0 ? rest.mid(slash) : QStringLiteral("/");
    const QString hostAndPort = slash >= 0 ? rest.left(slash) : rest;
    std::tie(Host, Port) = splitPort(hostAndPort, Secure ? 443 : 80);

    const QString proxy = proxyText.trimmed();
    if (proxy.size() > 2 && !Host.isEmpty() && !Secure) {
        // Keeps the server's own host and port text for the request line, while the connection
        // goes to the proxy instead.
        Proxy = QStringLiteral("http://") + hostAndPort;
        std::tie(Host, Port) = splitPort(proxy, 80);
    }
}

QString UploadAddress::HostHeader() const
{
    return Port == (Secure ? 443 : 80) ? Host : Host + u':' + QString::number(Port);
}
