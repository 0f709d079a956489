#pragma once

#include "storage/DbAdmin.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

// A fresh dealer database "D" in an SQLite file of a temporary folder, and a second connection
// to the file through Qt's own driver, standing for another program. The second connection is
// removed, and the folder made writable again, when the fixture goes.
class SqliteDealerFile final {
public:
    // otherName names the second connection among Qt's.
    explicit SqliteDealerFile(const QString& otherName) : m_otherName(otherName)
    {
        server.host = folder.path();
        createDatabase(server, QStringLiteral("D"), DatabaseKind::Dealer);
        file = folder.filePath(QStringLiteral("D.sqlite"));
        other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
        other.setDatabaseName(file);
    }
    ~SqliteDealerFile()
    {
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_otherName);
    }
    Q_DISABLE_COPY_MOVE(SqliteDealerFile)

    QTemporaryDir folder;
    DbServer server;
    QString file;       // the database's file
    QSqlDatabase other; // not yet open
private:
    QString m_otherName;
};
