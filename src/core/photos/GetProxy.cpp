/*
 * Finds the HTTP proxy for photo uploads and decides when an upload skips it. A ProxySource
 * supplies the raw ProxyServer and ProxyEnable values, and GetProxy picks the plain-HTTP entry out
 * of them. BypassesProxy splits a no_proxy list into entries, peels an optional port off each with
 * entryAndPort and matches the rest against the host with entryCovers.
 */
#include "core/photos/GetProxy.h"

#include "core/shell/Settings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace {

#ifdef Q_OS_WIN
class SystemProxySource final : public ProxySource {
public:
    QString ProxyServer() const override { return m_settings.value(QStringLiteral("ProxyServer")).toString(); }
    qint32 ProxyEnable() const override { return m_settings.value(QStringLiteral("ProxyEnable")).toInt(); }

private:
    QSettings m_settings{
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"),
        QSettings::NativeFormat};
};
#else
class SystemProxySource final : public ProxySource {
public:
    QString ProxyServer() const override
    {
        const QString named = settings().value(QStringLiteral("proxy/ProxyServer")).toString();
        return named.trimmed().isEmpty() ? fromEnvironment() : named;
    }
    qint32 ProxyEnable() const override
    {
        const QSettings s = settings();
        if (s.contains(QStringLiteral("proxy/ProxyEnable")))
            return s.value(QStringLiteral("proxy/ProxyEnable")).toInt();
        const bool fromEnvironmentOnly = s.value(QStringLiteral("proxy/ProxyServer")).toString().trimmed().isEmpty();
        return fromEnvironmentOnly && !fromEnvironment().isEmpty() ? 1 : 0;
    }

private:
    // A new QSettings is made on each call, so the file is read afresh each time a value is asked
    // for.
    static QSettings settings() { return QSettings(AppSettings::filePath(), QSettings::IniFormat); }

    // http_proxy is written as a URL ("http://host:port/"); the setting takes "host:port".
    static QString fromEnvironment()
    {
        const QString text = qEnvironmentVariable("http_proxy").trimmed();
        if (text.isEmpty())
            return {};
        const QUrl url = QUrl::fromUserInput(text);
        if (url.host().isEmpty())
            return {};
        // An IPv6 host goes back into brackets so that its own colons are not taken for the port
        // separator.
        const QString host = url.host().contains(u':') ? u'[' + url.host() + u']' : url.host();
        return host + u':' + QString::number(url.port(80));
    }
};
#endif

// An entry of a no_proxy list split into what it names and the port it is limited to (0 for
// every port): "name:port", "[v6]:port"; a bare IPv6 address has no port.
std::pair<QString, quint16> entryAndPort(const QString& entry)
{
    const qsizetype colon = entry.lastIndexOf(u':');
    const bool bracketed = entry.startsWith(u'[');
    // A colon separates a port only when it is the sole colon or, in a bracketed entry, comes
    // right after the ']': "::1" stays whole, while "[::1]:8080" gives "[::1]" and 8080.
    if (colon < 0 || (bracketed ? entry.indexOf(u']') != colon - 1 : entry.indexOf(u':') != colon))
        return {entry, 0};
    bool number = false;
    const uint port = QStringView(entry).mid(colon + 1).toUInt(&number);
    // A port that is not a number or is above 65535 becomes 0, and the entry then holds for every
    // port.
    return {entry.left(colon), quint16(number && port <= 65535 ? port : 0)};
}

QString withoutBrackets(const QString& host)
{
    return host.startsWith(u'[') && host.endsWith(u']') ? host.mid(1, host.size() - 2) : host;
}

bool entryCovers(const QString& entry, const QString& host)
{
    if (entry == QLatin1String("*"))
        return true;
    // The host is tried as an address first; QHostAddress is Null for a name.
    const QHostAddress address(host);
    if (!address.isNull()) {
        // An address is covered by an equal address or by a range that holds it; a name never.
        if (!entry.contains(u'/'))
            return address.isEqual(QHostAddress(entry));
        const std::pair<QHostAddress, int> range = QHostAddress::parseSubnet(entry);
        return !range.first.isNull() && address.isInSubnet(range);
    }
    QString domain = entry;
    // "*.example.com", ".example.com" and "example.com." all reduce to "example.com".
    if (domain.startsWith(QLatin1String("*.")))
        domain.remove(0, 1);
    if (domain.startsWith(u'.'))
        domain.remove(0, 1);
    if (domain.endsWith(u'.'))
        domain.chop(1);
    // The dot before domain keeps "myexample.com" from matching "example.com".
    return !domain.isEmpty() && (host == domain || host.endsWith(u'.' + domain));
}

} // namespace

template <> const ProxySource& Seam<const ProxySource>::system()
{
    // One source serves the whole program, built on first use.
    static const SystemProxySource source;
    return source;
}

QString GetProxy(const ProxySource& source)
{
    if (source.ProxyEnable() == 0)
        return {};
    const QString server = source.ProxyServer();
    // Example: "http=p1:80;https=p2:443" gives "p1:80"; "p1:80" alone gives itself; "https=p2:443"
    // alone gives "", since it names no HTTP proxy.
    const qsizetype entry = server.indexOf(QLatin1String("http="), 0, Qt::CaseInsensitive);
    if (entry < 0)
        return server.contains(u'=') ? QString() : server.trimmed();
    const qsizetype start = entry + 5;
    const qsizetype end = server.indexOf(u';', start);
    return server.mid(start, end < 0 ? -1 : end - start).trimmed();
}

bool BypassesProxy(const QString& host, quint16 port, const QString& noProxy)
{
    // Host and entries are compared lower-cased, without brackets and without a trailing dot.
    QString name = withoutBrackets(host.trimmed().toLower());
    if (name.endsWith(u'.'))
        name.chop(1);
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList entries = noProxy.toLower().split(separators, Qt::SkipEmptyParts);
    return std::any_of(entries.begin(), entries.end(), [&](const QString& text) {
        const auto [entry, onlyPort] = entryAndPort(text);
        // An entry without a port holds for any port; one with a port holds only when it equals
        // the upload's port.
        return (onlyPort == 0 || onlyPort == port) && entryCovers(withoutBrackets(entry), name);
    });
}

QString NoProxyList()
{
    return qEnvironmentVariableIsSet("no_proxy") ? qEnvironmentVariable("no_proxy") : qEnvironmentVariable("NO_PROXY");
}
