#include "storage/Schema.h"

#include "storage/SqlDialect.h"

#include <array>

namespace {

using K = ColumnKind;

constexpr ColumnDef userColumns[] = {
    {"username", K::Text, 50},
    {"password", K::Text, 255},
    {"DB", K::Text, 63},
    {"httppath", K::Text, 255},
};
// The login takes the first row of a name: each name is there once.
constexpr IndexDef userIndexes[] = {{"user_username", "username", false, 1, 2}, {"user_username", "username", true, 2}};

// DVENDITA and ID_FATTURA mark a sold vehicle: the day of the sale and the invoice that sold
// it; Null while it is in stock.
constexpr ColumnDef vehicleColumns[] = {
    {"TARGA", K::Text, 20},      {"DESCRIZIONE", K::Text, 150},
    {"KM", K::Amount},           {"TELAIO", K::Text, 25},
    {"MOTORE", K::Text, 150},    {"CILINDRATA", K::Text, 5},
    {"POTENZAHP", K::Text, 6},   {"POTENZAKW", K::Text, 9},
    {"PREZZO", K::Amount},       {"RAPPORTO", K::Amount},
    {"VALUTAZIONE", K::Amount},  {"NOTEE", K::Text, 255},
    {"MARCA", K::Integer},       {"MODELLO", K::Integer},
    {"TIPO", K::Integer},        {"CATEGORIA", K::Integer},
    {"COLORE", K::Integer},      {"ALIMENTAZIONE", K::Integer},
    {"NUOVO", K::Flag},          {"AZIENDALE", K::Flag},
    {"INVETRINA", K::Flag},      {"NOLEGGIO", K::Flag},
    {"GARANZIA", K::Flag},       {"IMMATRICOLAZIONE", K::Text, 10},
    {"DCARICO", K::Date},        {"DSCARICO", K::Date},
    {"DVENDITA", K::Date, 0, 3}, {"ID_FATTURA", K::Integer, 0, 3},
};
// "fg652ny" and "FG652NY" are the same plate; the plate searches compare upper(TARGA) too.
constexpr IndexDef vehicleIndexes[] = {{"veicoli_targa", "TARGA", true, 1, 2},
                                       {"veicoli_targa", "upper(TARGA)", true, 2}};

constexpr ColumnDef accessoryColumns[] = {
    {"ID_CNT", K::Integer},
    {"ID_EQUIPAG", K::Integer},
};
constexpr IndexDef accessoryIndexes[] = {{"accessori_id_cnt", "ID_CNT"}};

constexpr ColumnDef equipmentColumns[] = {{"DESCRIZIONE", K::Text}};

constexpr ColumnDef brandColumns[] = {{"MARCA", K::Text}};
constexpr ColumnDef modelColumns[] = {{"MODELLO", K::Text}};
constexpr ColumnDef typeColumns[] = {{"TIPO", K::Text}};
constexpr ColumnDef categoryColumns[] = {{"CATEGORIA", K::Text}};
constexpr ColumnDef colourColumns[] = {{"COLORE", K::Text}};
constexpr ColumnDef fuelColumns[] = {{"ALIMENTAZIONE", K::Text}};

// CodiceDestinatario and PEC: where the exchange system delivers the client's electronic invoices.
constexpr ColumnDef clientColumns[] = {
    {"RagioneSociale", K::Text, 50}, {"Cognome", K::Text, 50},   {"Nome", K::Text, 50},
    {"Indirizzo", K::Text, 50},      {"Citta", K::Text, 50},     {"Cap", K::Amount},
    {"Provincia", K::Text, 4},       {"PIVA", K::Text, 11},      {"CodiceFiscale", K::Text, 16},
    {"Telefono", K::Text, 16},       {"Cellulare", K::Text, 16}, {"Fax", K::Text, 16},
    {"EMail", K::Text, 50},          {"Notee", K::Text},         {"CodiceDestinatario", K::Text, 7, 3},
    {"PEC", K::Text, 100, 3},
};
constexpr IndexDef clientIndexes[] = {{"clienti_cognome_nome", "Cognome, Nome"}};

constexpr ColumnDef photoColumns[] = {
    {"ID_CNT", K::Integer},
    {"photo", K::Text, 255},
    {"LINK", K::Text},
};
constexpr IndexDef photoIndexes[] = {{"foto_id_cnt", "ID_CNT"}};

constexpr ColumnDef agendaColumns[] = {
    {"DATA", K::Date},
    {"ORARIO", K::Text},
    {"NOME", K::Text},
    {"MOTIVO", K::Text},
};
constexpr IndexDef agendaIndexes[] = {{"agenda_data", "DATA"}};

// MetodoMargine: how the margin of used goods is taxed, ANALITICO (each vehicle on its own; Null
// means the same) or GLOBALE (the period's sales less its purchases).
// RegimeFiscale: the dealer's tax regime on its invoices (RF01 when empty). PrivacyGDPR: the
// privacy form it prints, 1 the notice under Regulation (EU) 2016/679, Null or 0 the form of
// earlier versions. AnnoIvaChiuso: the last year whose VAT returns are closed; no document is
// dated in it or before.
constexpr ColumnDef headerColumns[] = {
    {"Intesta", K::Text, 50},
    {"Titol", K::Text, 30},
    {"Indiriz", K::Text, 50},
    {"Cap", K::Text, 5},
    {"Citta", K::Text, 30},
    {"Prov", K::Text, 5},
    {"Piva", K::Text, 11},
    {"CodFisc", K::Text, 16},
    {"Tel", K::Text, 20},
    {"Tel2", K::Text, 20},
    {"Tel3", K::Text, 20},
    {"Cell1", K::Text, 20},
    {"Cell2", K::Text, 20},
    {"Fax", K::Text, 20},
    {"Sito", K::Text, 50},
    {"Mail", K::Text, 40},
    {"NomeMitt", K::Text},
    {"MailMitt", K::Text},
    {"SMTP", K::Text},
    {"NoteG", K::Text},
    {"DocFisc", K::Text},
    {"Privacy", K::Text, 100},
    {"ArcPath", K::Text},
    {"RegimeFiscale", K::Text, 4, 3},
    {"PrivacyGDPR", K::Flag, 0, 3},
    {"AnnoIvaChiuso", K::Integer, 0, 4},
    {"MetodoMargine", K::Text, 10, 5},
};

// The invoices (TD01) and credit notes (TD04) the dealer issued. A document keeps its number
// and date for ever: a credit note reverses an invoice by naming it in ID_RIF, once. Its file
// (PROGRESSIVO, NOMEFILE, XML) changes only when the exchange system rejected it and it is sent
// again, the rejected file kept in SCARTI. STATO: what the exchange system's last receipt said
// of it (Null: no receipt yet). RILETTA: 1 for a document read back from the document folder,
// which the database did not know (a backup restored).
constexpr ColumnDef invoiceColumns[] = {
    {"TIPO", K::Text, 4},        {"ANNO", K::Integer},       {"NUMERO", K::Integer},    {"DATA", K::Date},
    {"PROGRESSIVO", K::Integer}, {"NOMEFILE", K::Text, 50},  {"ID_CNT", K::Integer},    {"ID_CLIENTE", K::Integer},
    {"CLIENTE", K::Text, 200},   {"REGIMEIVA", K::Text, 10}, {"PAGAMENTO", K::Text, 4}, {"TOTALE", K::Amount},
    {"IMPONIBILE", K::Amount},   {"IMPOSTA", K::Amount},     {"ID_RIF", K::Integer},    {"XML", K::Text},
    {"STATO", K::Text, 20, 4},   {"RILETTA", K::Flag, 0, 4},
};
// Numbers run from 1 each year for each kind of document, none twice; the file progressive
// is never used twice.
constexpr IndexDef invoiceIndexes[] = {
    {"fatture_numero", "TIPO, ANNO, NUMERO", true},
    {"fatture_progressivo", "PROGRESSIVO", true},
    {"fatture_id_rif", "ID_RIF", true},
    {"fatture_id_cnt", "ID_CNT"},
    {"fatture_anno_data", "ANNO, DATA", false, 4},
};

// The exchange system's receipts of the documents' files: delivered (RC), rejected (NS, with
// its error codes and texts in ERRORI), not delivered to the recipient (MC). NOMEFILE is the
// receipt's own file name, imported once; FILEFATTURA the document file it speaks of.
constexpr ColumnDef receiptColumns[] = {
    {"ID_FATTURA", K::Integer}, {"TIPO", K::Text, 2}, {"NOMEFILE", K::Text, 100}, {"FILEFATTURA", K::Text, 50},
    {"DATA", K::Date},          {"ERRORI", K::Text},  {"XML", K::Text},
};
constexpr IndexDef receiptIndexes[] = {
    {"ricevute_nomefile", "NOMEFILE", true, 4},
    {"ricevute_id_fattura", "ID_FATTURA", false, 4},
};

// The files of documents the exchange system rejected and that were sent again: kept as they
// were, their progressive never used again.
constexpr ColumnDef rejectedColumns[] = {
    {"ID_FATTURA", K::Integer},
    {"PROGRESSIVO", K::Integer},
    {"NOMEFILE", K::Text, 50},
    {"XML", K::Text},
};
constexpr IndexDef rejectedIndexes[] = {{"scarti_progressivo", "PROGRESSIVO", true, 4}};

// A dealer coming from other software in the middle of a year: the first invoice number and
// file progressive of that year, set before its first document.
constexpr ColumnDef yearStartColumns[] = {
    {"ANNO", K::Integer},
    {"NUMERO", K::Integer},
    {"PROGRESSIVO", K::Integer},
};
constexpr IndexDef yearStartIndexes[] = {{"inizioanno_anno", "ANNO", true, 4}};

// Where each vehicle came from: one purchase per vehicle. TIPO says how it was bought, which
// decides how it may be sold (PRIVATO, MARGINE, PERMUTA: under the margin scheme; IVA: with VAT).
// The seller is a client of the register (ID_CLIENTE) or only named (VENDITORE). A vehicle
// taken as a trade-in names the invoice of the sale that took it (ID_FATTURA).
constexpr ColumnDef purchaseColumns[] = {
    {"ID_CNT", K::Integer},      {"DATA", K::Date},     {"ID_CLIENTE", K::Integer},
    {"VENDITORE", K::Text, 200}, {"TIPO", K::Text, 10}, {"PREZZO", K::Amount},
    {"NUMERODOC", K::Text, 30},  {"DATADOC", K::Date},  {"ID_FATTURA", K::Integer},
};
constexpr IndexDef purchaseIndexes[] = {
    {"acquisti_id_cnt", "ID_CNT", true, 5},
    {"acquisti_data", "DATA", false, 5},
    {"acquisti_id_fattura", "ID_FATTURA", false, 5},
};

// What a vehicle cost until it was sold (repairs, bodywork, tyres, transport ...). IVADETRATTA:
// 1 when the VAT of the cost was deducted.
constexpr ColumnDef costColumns[] = {
    {"ID_CNT", K::Integer},      {"DATA", K::Date},      {"DESCRIZIONE", K::Text, 100},
    {"FORNITORE", K::Text, 100}, {"IMPORTO", K::Amount}, {"IVADETRATTA", K::Flag},
};
constexpr IndexDef costIndexes[] = {{"costi_id_cnt", "ID_CNT", false, 5}, {"costi_data", "DATA", false, 5}};

const TableDef accountTableDef{"user", Schema::HiddenKeyColumn, userColumns, userIndexes};

const std::array dealerTableDefs{
    TableDef{"VEICOLI", "ID_CNT", vehicleColumns, vehicleIndexes},
    TableDef{"ACCESSORI", "ID", accessoryColumns, accessoryIndexes},
    TableDef{"EQUIPAG", "ID", equipmentColumns},
    TableDef{"MARCHE", "ID_CNT", brandColumns},
    TableDef{"MODELLI", "ID_CNT", modelColumns},
    TableDef{"TIPI", "ID_CNT", typeColumns},
    TableDef{"CATEGORIE", "ID_CNT", categoryColumns},
    TableDef{"COLORI", "ID_CNT", colourColumns},
    TableDef{"ALIMENTAZIONI", "ID_CNT", fuelColumns},
    TableDef{"CLIENTI", Schema::HiddenKeyColumn, clientColumns, clientIndexes},
    TableDef{"FOTO", Schema::HiddenKeyColumn, photoColumns, photoIndexes},
    TableDef{"AGENDA", "ID", agendaColumns, agendaIndexes},
    TableDef{"intesta", Schema::HiddenKeyColumn, headerColumns},
    TableDef{"FATTURE", "ID", invoiceColumns, invoiceIndexes, 3},
    TableDef{"RICEVUTE", "ID", receiptColumns, receiptIndexes, 4},
    TableDef{"SCARTI", "ID", rejectedColumns, rejectedIndexes, 4},
    TableDef{"INIZIOANNO", "ID", yearStartColumns, yearStartIndexes, 4},
    TableDef{"ACQUISTI", "ID", purchaseColumns, purchaseIndexes, 5},
    TableDef{"COSTI", "ID", costColumns, costIndexes, 5},
};

} // namespace

const ColumnDef* TableDef::column(QStringView name, int hint) const
{
    const qsizetype data = hint - 2; // after the key and the row version
    if (data >= 0 && data < qsizetype(columns.size()) &&
        name.compare(QLatin1String(columns[size_t(data)].name), Qt::CaseInsensitive) == 0)
        return &columns[size_t(data)];
    static const ColumnDef version{Schema::RowVersionColumn, K::Integer};
    if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
        return &keyDef;
    if (name.compare(QLatin1String(version.name), Qt::CaseInsensitive) == 0)
        return &version;
    for (const ColumnDef& c : columns)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace Schema {

const TableDef& accountTable()
{
    return accountTableDef;
}

std::span<const TableDef> dealerTables()
{
    return dealerTableDefs;
}

std::span<const TableDef> tables(DatabaseKind kind)
{
    if (kind == DatabaseKind::Central)
        return {&accountTableDef, 1};
    return dealerTableDefs;
}

const TableDef* findTable(QStringView name)
{
    if (name.compare(QLatin1String(accountTableDef.name), Qt::CaseInsensitive) == 0)
        return &accountTableDef;
    for (const TableDef& t : dealerTableDefs)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString tableReference(DbBackend backend, const QString& table)
{
    return SqlDialect::tableReference(backend, table);
}

QString byteLength(DbBackend backend, const QString& column)
{
    return backend == DbBackend::Sqlite ? QStringLiteral("length(CAST(%1 AS BLOB))").arg(column)
                                        : QStringLiteral("octet_length(%1)").arg(column);
}

bool hasAt(const ColumnDef& column, int version)
{
    return column.since <= version;
}

bool hasAt(const IndexDef& index, int version)
{
    return index.since <= version && (index.until == 0 || index.until > version);
}

QString indexStatement(DbBackend backend, const TableDef& table, const IndexDef& index)
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), QLatin1String(index.name),
             tableReference(backend, QLatin1String(table.name)), QLatin1String(index.columns));
}

QStringList createStatements(DbBackend backend, const TableDef& table, int version)
{
    QStringList columns{QLatin1String(table.key) + u' ' + SqlDialect::columnType(backend, table.keyDef),
                        QLatin1String(RowVersionColumn) + QStringLiteral(" integer NOT NULL DEFAULT 0")};
    for (const ColumnDef& c : table.columns)
        if (hasAt(c, version))
            columns << QLatin1String(c.name) + u' ' + SqlDialect::columnType(backend, c);
    const QString name = tableReference(backend, QLatin1String(table.name));
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(QLatin1String(", ")))};
    for (const IndexDef& index : table.indexes)
        if (hasAt(index, version))
            statements << indexStatement(backend, table, index);
    return statements << SqlDialect::keySequenceStatements(backend, table);
}

QStringList upgradeStatements(DbBackend backend, const TableDef& table, int version)
{
    if (table.since == version)
        return createStatements(backend, table, version);
    QStringList statements;
    if (table.since > version)
        return statements;
    for (const IndexDef& index : table.indexes)
        if (index.until == version)
            statements << QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index.name));
    const QString name = tableReference(backend, QLatin1String(table.name));
    for (const ColumnDef& c : table.columns)
        if (c.since == version)
            statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(name, QLatin1String(c.name), SqlDialect::columnType(backend, c));
    for (const IndexDef& index : table.indexes)
        if (index.since == version)
            statements << indexStatement(backend, table, index);
    return statements;
}

QStringList versionStatements(DbBackend backend)
{
    const QString name = tableReference(backend, QLatin1String(VersionTable));
    return {QStringLiteral("CREATE TABLE %1 (VERSIONE integer NOT NULL)").arg(name),
            QStringLiteral("INSERT INTO %1 (VERSIONE) VALUES (%2)").arg(name).arg(Version)};
}

QString versionReadStatement(DbBackend backend, bool forUpdate)
{
    return QStringLiteral("SELECT VERSIONE FROM ") + tableReference(backend, QLatin1String(VersionTable)) +
           (forUpdate ? SqlDialect::lockForUpdate(backend) : QString());
}

} // namespace Schema
