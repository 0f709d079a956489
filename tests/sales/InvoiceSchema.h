#pragma once

// Every invoice XML the tests write is checked against the official FatturaPA schema with
// libxml2's xmllint. The schema is put in the build folder by the fixture test that runs
// fetch-schema, which names it in VELTRIS_FATTURAPA_XSD.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace InvoiceSchema {

// What xmllint says against the schema; empty when the document is valid.
inline QString Errors(const QByteArray& xml)
{
    const QString schema = qEnvironmentVariable("VELTRIS_FATTURAPA_XSD");
    if (schema.isEmpty() || !QFile::exists(schema))
        return QStringLiteral("the FatturaPA schema is missing (VELTRIS_FATTURAPA_XSD=%1)").arg(schema);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("fattura.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return QStringLiteral("cannot write %1").arg(file.fileName());
    file.close();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                              QStringLiteral("--schema"), schema, file.fileName()});
    if (!xmllint.waitForFinished(60000))
        return QStringLiteral("xmllint did not run: %1").arg(xmllint.errorString());
    if (xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0)
        return {};
    return QString::fromUtf8(xmllint.readAllStandardError());
}

} // namespace InvoiceSchema

// Fails the test, with xmllint's words and the document, when xml is not a valid invoice.
#define VERIFY_INVOICE_XML(xml)                                                                                        \
    do {                                                                                                               \
        const QByteArray document_ = (xml);                                                                            \
        const QString errors_ = InvoiceSchema::Errors(document_);                                                      \
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_ + QStringLiteral("\n") + QString::fromUtf8(document_)));        \
    } while (false)
