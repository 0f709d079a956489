// Upload addresses and proxy texts. Input lines: the upload address, the proxy setting
// ("host:port", or entries per protocol), the no_proxy list, and http_proxy.
#include "FuzzSupport.h"

#include "core/photos/GetProxy.h"
#include "core/photos/UploadAddress.h"

#include <QTemporaryDir>

namespace {

class FuzzedProxy final : public ProxySource {
public:
    explicit FuzzedProxy(const QString& server) : m_server(server) {}
    QString ProxyServer() const override { return m_server; }
    qint32 ProxyEnable() const override { return 1; }

private:
    QString m_server;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startApplication(argc, argv);
    // The system's proxy source reads the settings file first: one that does not exist.
    static QTemporaryDir folder;
    qputenv("VELTRIS_CONFIG", QFile::encodeName(folder.filePath(QStringLiteral("none.ini"))));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList fields = fieldsOf(data, size, 4);
    const QString& url = fields[0];
    const QString& noProxy = fields[2];

    const QString proxy = GetProxy(FuzzedProxy(fields[1]));
    UploadAddress target;
    target.ParseURL(url, QString());
    const bool straight = BypassesProxy(target.Host, target.Port, noProxy);
    if (!straight)
        target.ParseURL(url, proxy);
    if (url.trimmed().size() >= 6)
        FUZZ_REQUIRE(target.Path.startsWith(u'/'));
    else
        FUZZ_REQUIRE(target.Host.isEmpty() && target.Path.isEmpty());
    FUZZ_REQUIRE(!target.Secure || target.Proxy.isEmpty());
    if (target.Proxy.isEmpty())
        FUZZ_REQUIRE(!target.Host.contains(u'/'));
    target.HostHeader();

    qputenv("http_proxy", fields[3].toUtf8());
    const ProxySource& system = Seam<const ProxySource>::current();
    GetProxy(system);
    return 0;
}
