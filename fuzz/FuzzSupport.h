#pragma once

// What the fuzz targets share: the input as bytes, as text and as fields, a property check
// that stops the run, and the Qt application some parsers need.

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property every input must keep; a failed one ends the run as a crash, so that libFuzzer
// keeps the input that broke it.
#define FUZZ_REQUIRE(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input as text both ways a parser may meet it: decoded from UTF-8 as a file is read, and
// taken as UTF-16 code units as they are typed into a box, lone surrogates and all.
inline QList<QString> textsOf(const uint8_t* data, size_t size)
{
    return {QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)),
            QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2))};
}

// The first count - 1 lines of the input as fields, the last field taking the rest; fields the
// input does not reach are empty. Seed files stay readable so.
inline QStringList fieldsOf(const uint8_t* data, size_t size, int count)
{
    QStringList fields;
    QString rest = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int i = 0; i < count - 1; ++i) {
        const qsizetype end = rest.indexOf(u'\n');
        fields << rest.left(end < 0 ? rest.size() : end);
        rest = end < 0 ? QString() : rest.mid(end + 1);
    }
    fields << rest;
    return fields;
}

// The application object for the whole run: plugins (the SQL drivers) and paths need one.
inline void startApplication(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
}
