#pragma once

#include "storage/DbConnection.h"
#include "storage/Schema.h"

#include <QMap>
#include <QStringList>

// Brings a database made by an older program to Schema::Version, one version at a time, each
// step in a transaction of its own, so that a refused or failed step leaves the database at the
// version before it. A step that another workstation took meanwhile is not taken twice.
// Throws DbError: DbCode::DuplicatePlates or DuplicateUserNames when the data stand in the way
// (its values() name them), or the failure of a statement.
void upgradeSchema(const DbConnection& connection);

// What a database holds as its schema: the tables with their columns, triggers and views.
// Names are in lower case; a table outside the schema "public" (PostgreSQL) is "schema.table".
struct StoredSchema {
    int version = 0; // 0 when the database holds no schema version
    QMap<QString, QStringList> tables;
    QStringList triggers;
    QStringList views;
    QMap<QString, bool> indexes; // name, unique
};
StoredSchema readStoredSchema(const DbConnection& connection);

// How a database differs from what the program makes for that kind of database at the stored
// version: tables and columns missing or not the program's, indexes missing or no longer
// unique (a backup whose unique indexes were dropped would let a number be issued twice),
// triggers, views, a version newer than the program's. Empty when it is one the program can open (and upgrade).
QStringList schemaDifferences(const StoredSchema& stored, DatabaseKind kind);
