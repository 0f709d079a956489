#include "core/photos/GetProxy.h"

#include "core/shell/Settings.h"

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
        const QString host = url.host().contains(u':') ? u'[' + url.host() + u']' : url.host();
        return host + u':' + QString::number(url.port(80));
    }
};
#endif

const ProxySource* g_installed = nullptr;

} // namespace

const ProxySource& CurrentProxySource()
{
    static const SystemProxySource system;
    return g_installed ? *g_installed : system;
}

void InstallProxySource(const ProxySource* source)
{
    g_installed = source;
}

QString GetProxy(const ProxySource& source)
{
    if (source.ProxyEnable() == 0)
        return {};
    const QString server = source.ProxyServer();
    const qsizetype entry = server.indexOf(QLatin1String("http="), 0, Qt::CaseInsensitive);
    if (entry < 0)
        return server.contains(u'=') ? QString() : server.trimmed();
    const qsizetype start = entry + 5;
    const qsizetype end = server.indexOf(u';', start);
    return server.mid(start, end < 0 ? -1 : end - start).trimmed();
}
