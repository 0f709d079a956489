#pragma once

#include "core/shell/Seam.h"

#include <QString>

// Where the user's HTTP proxy setting is read: the two values of the Internet settings, a
// missing one reading as "" or 0.
class ProxySource {
public:
    virtual ~ProxySource() = default;
    virtual QString ProxyServer() const = 0;
    virtual qint32 ProxyEnable() const = 0;
};

// The system's source: on Windows the current user's Internet settings in the registry;
// elsewhere the [proxy] group of the settings file (ProxyServer, ProxyEnable), with the
// http_proxy environment variable as ProxyServer when the file names none (then switched on
// unless the file says ProxyEnable=0).
template <> const ProxySource& Seam<const ProxySource>::system();

// The proxy for plain HTTP as "host:port", or "" for none. A switched-off setting names none;
// a switched-on one gives its "http=" entry (up to the next ";"), or the whole value when it
// has no entries per protocol.
QString GetProxy(const ProxySource& source = Seam<const ProxySource>::current());

// Whether an upload to host (as the address writes it: a name, an IPv4 address or an IPv6
// address in brackets) at port goes straight to the server, by a no_proxy list as curl and
// wget read it: entries separated by commas or blanks, case ignored; "*" for every host; a
// domain with or without a leading "." (or "*.") for itself and every host under it; an IP
// address, or a range of them written as address/prefix, for addresses written as such; any
// entry may end in ":port" to hold for that port only.
bool BypassesProxy(const QString& host, quint16 port, const QString& noProxy);
// The no_proxy list of the environment: no_proxy, or NO_PROXY when that is not set.
QString NoProxyList();
