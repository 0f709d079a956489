#pragma once

#include <QString>

// An upload address taken apart: where to connect and what to put in the request line.
class UploadAddress final {
public:
    QString Host; // the host to connect to: the server's, or the proxy's when one is used
    QString Path; // the request's path, beginning with "/"
    quint16 Port = 80;
    QString Proxy;       // "http://" + the server's host in front of Path when a proxy is used, else ""
    bool Secure = false; // an https:// address: TLS, port 443 unless the address names one

    // Fills the parts from url and the proxy text ("host:port", or blank for none). A url
    // shorter than 6 characters leaves them empty. A port written after the host is the port
    // connected to. https:// addresses are never sent through the proxy, since the proxy would
    // see the request in the clear.
    void ParseURL(const QString& url, const QString& proxyText);
    // The request's Host header: Host, with ":" and the port when it is not the scheme's
    // default (80, or 443 for https://), as HTTP servers expect.
    QString HostHeader() const;
};
