/*
 * Lists the invoices and credit notes of one year in a grid, filtered by kind and delivery state,
 * and acts on the chosen document. DocumentList holds RegisterRow values in a vector. FillRegister
 * reads them through filter(), fills the totals label and the model, and reselects the document
 * that was current before. Each command on one document goes through chosen() and, where it needs
 * the stored data, storedDocument(), which alert on their own failures. The grid refreshes from
 * every change announcement for "FATTURE", including the ones made here after an import or a
 * resend.
 */
#include "gui/sales/DocumentRegisterWindow.h"

#include "core/printing/PdfWriter.h"
#include "core/sales/CourtesyCopy.h"
#include "core/sales/DocumentFiles.h"
#include "core/sales/DocumentYear.h"
#include "core/sales/Receipts.h"
#include "core/sales/Sale.h"
#include "core/shell/Clock.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/TableChanges.h"
#include "gui/photos/OpenFileDialog.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/PrintedDocument.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QUrl>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{1120, 600};
constexpr QRect Year{70, 12, 90, 26};
constexpr QRect Kind{220, 12, 200, 26};
constexpr QRect State{490, 12, 220, 26};
constexpr QRect Grid{10, 48, 1100, 390};
// STATO takes what the others leave.
constexpr int GridWidths[] = {105, 70, 80, 150, 75, 95, 75, 85, 70, 160};
constexpr QRect Totals{10, 442, 1100, 54};
// Eight command buttons, 115 pixels wide and 123 apart, run from x 10 to x 986.
constexpr int CommandTop = 504;
constexpr int CommandHeight = 86;
} // namespace Place

// The table name both listened to and announced on the TableChanges channel.
const QString Invoices = QStringLiteral("FATTURE");

// The order of these columns must match Headers and GridWidths; Columns is their count, eleven.
enum Column { Kind, Number, Date, Buyer, Plate, Taxable, Tax, Total, Treatment, File, State, Columns };

QString dateText(const QDate& date)
{
    return QLocale().toString(date, QStringLiteral("dd/MM/yyyy"));
}

QString documentName(const RegisterRow& row)
{
    // Gives, for example, "FATTURA N. 12 DEL dd/MM/yyyy". Any kind other than CreditNoteKind is
    // named FATTURA.
    return QStringLiteral("%1 N. %2 DEL %3")
        .arg(row.kind == QLatin1String(CreditNoteKind) ? QStringLiteral("NOTA DI CREDITO") : QStringLiteral("FATTURA"),
             row.number, dateText(row.date));
}

} // namespace

DocumentList::DocumentList(QObject* parent) : QAbstractTableModel(parent) {}

// Takes the rows by value and moves them in, inside a model reset, so every view drops its
// selection.
void DocumentList::fill(std::vector<RegisterRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int DocumentList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DocumentList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant DocumentList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const RegisterRow& row = m_rows[size_t(index.row())];
    // The three amount columns are right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() >= Taxable && index.column() <= Total)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Rows read back from the documents folder carry the same tooltip on every column.
    if (role == Qt::ToolTipRole && row.readBack)
        return QStringLiteral("LETTO DALLA CARTELLA DEI DOCUMENTI: IL DATABASE NON LO CONOSCEVA");
    if (role != Qt::DisplayRole)
        return {};
    const bool creditNote = row.kind == QLatin1String(CreditNoteKind);
    switch (index.column()) {
    case Kind:
        return creditNote ? QStringLiteral("NOTA DI CREDITO") : QStringLiteral("FATTURA");
    case Number:
        return row.number;
    case Date:
        return dateText(row.date);
    case Buyer:
        return row.buyer;
    case Plate:
        return row.plate;
    case Taxable:
        // Margin-scheme rows leave the taxable amount and the tax blank; their total is still
        // shown.
        return IsMarginScheme(row) ? QString() : EuroText(row.taxable);
    case Tax:
        return IsMarginScheme(row) ? QString() : EuroText(row.tax);
    case Total:
        return EuroText(row.total);
    case Treatment:
        // Any treatment other than "MARGINE" is shown as IVA 22%.
        return row.treatment == QLatin1String("MARGINE") ? QStringLiteral("MARGINE") : QStringLiteral("IVA 22%");
    case File:
        return row.fileName;
    case State:
        return row.state;
    default:
        return {};
    }
}

QVariant DocumentList::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const Headers[] = {"DOCUMENTO", "NUMERO", "DATA", "CLIENTE", "VEICOLO", "IMPONIBILE",
                                          "IMPOSTA",   "TOTALE", "IVA",  "FILE",    "STATO"};
    // Returns nothing for vertical headers or other roles, so the grid shows no row numbers from
    // here.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Columns)
        return {};
    return QString::fromLatin1(Headers[section]);
}

DocumentRegisterWindow::DocumentRegisterWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Documenti"));
    setWindowTitle(QStringLiteral("DOCUMENTI - FATTURE E NOTE DI CREDITO"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);

    Controls::newLabel(this, QStringLiteral("ANNO:"), QRect(10, 16, 56, 20));
    yearBox = new QSpinBox(this);
    yearBox->setObjectName(QStringLiteral("yearBox"));
    yearBox->setGeometry(Place::Year);
    yearBox->setRange(2000, 2999);
    yearBox->setValue(Today().year());
    Controls::newLabel(this, QStringLiteral("TIPO:"), QRect(168, 16, 50, 20));
    kindBox = new QComboBox(this);
    kindBox->setObjectName(QStringLiteral("kindBox"));
    kindBox->setGeometry(Place::Kind);
    kindBox->addItem(QStringLiteral("TUTTI"), QString());
    kindBox->addItem(QStringLiteral("FATTURE"), QLatin1String(InvoiceKind));
    kindBox->addItem(QStringLiteral("NOTE DI CREDITO"), QLatin1String(CreditNoteKind));
    Controls::newLabel(this, QStringLiteral("STATO:"), QRect(430, 16, 58, 20));
    stateBox = new QComboBox(this);
    stateBox->setObjectName(QStringLiteral("stateBox"));
    stateBox->setGeometry(Place::State);
    stateBox->addItem(QStringLiteral("TUTTI"), QString());
    // Each state is shown as its own constant and also carries it as the filter value.
    for (const char* state : {AwaitingState, DeliveredState, UndeliveredState, RejectedState})
        stateBox->addItem(QLatin1String(state), QLatin1String(state));

    m_list = new DocumentList(this);
    documentGrid = new QTableView(this);
    documentGrid->setObjectName(QStringLiteral("documentGrid"));
    documentGrid->setGeometry(Place::Grid);
    documentGrid->setModel(m_list);
    documentGrid->verticalHeader()->hide();
    documentGrid->verticalHeader()->setDefaultSectionSize(18);
    // Only columns before STATO get a width; STATO stretches over the rest of the grid.
    for (int column = 0; column < State; ++column)
        documentGrid->setColumnWidth(column, Place::GridWidths[column]);
    documentGrid->horizontalHeader()->setStretchLastSection(true);
    documentGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    documentGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    documentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    documentGrid->setTabKeyNavigation(false);
    documentGrid->setWordWrap(false);
    documentGrid->setFont(Theme::font(8.25, false));
    totalsLabel = Controls::newLabel(this, QString(), Place::Totals);
    totalsLabel->setObjectName(QStringLiteral("totalsLabel"));
    totalsLabel->setWordWrap(true);
    QPalette yellow = totalsLabel->palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    totalsLabel->setPalette(yellow);

    // Pairs each button member with its object name and caption; the loop below creates each
    // button and stores it through the member pointer, moving 123 pixels right each time.
    const std::pair<QPushButton * DocumentRegisterWindow::*, std::pair<const char*, const char*>> commands[] = {
        {&DocumentRegisterWindow::copyButton, {"copyButton", "COPIA DI\nCORTESIA"}},
        {&DocumentRegisterWindow::writeButton, {"writeButton", "SCRIVI DI\nNUOVO L'XML"}},
        {&DocumentRegisterWindow::folderButton, {"folderButton", "MOSTRA\nCARTELLA"}},
        {&DocumentRegisterWindow::receiptsButton, {"receiptsButton", "IMPORTA\nRICEVUTE..."}},
        {&DocumentRegisterWindow::resendButton, {"resendButton", "INVIA\nDI NUOVO"}},
        {&DocumentRegisterWindow::exportButton, {"exportButton", "ESPORTA\n(EXCEL, CSV)"}},
        {&DocumentRegisterWindow::yearButton, {"yearButton", "NUMERI\nE ANNO IVA..."}},
        {&DocumentRegisterWindow::closeButton, {"closeButton", "FINE"}},
    };
    int left = 10;
    for (const auto& [member, text] : commands) {
        this->*member = Controls::newButton(this, QLatin1String(text.first), QString::fromUtf8(text.second),
                                            QRect(left, Place::CommandTop, 115, Place::CommandHeight), Theme::ButtonRed,
                                            Theme::font(9));
        left += 123;
    }

    // Any change of year, kind or state rereads the register; the spin box emits on every step or
    // digit typed.
    connect(yearBox, &QSpinBox::valueChanged, this, &DocumentRegisterWindow::FillRegister);
    connect(kindBox, &QComboBox::currentIndexChanged, this, &DocumentRegisterWindow::FillRegister);
    connect(stateBox, &QComboBox::currentIndexChanged, this, &DocumentRegisterWindow::FillRegister);
    connect(copyButton, &QPushButton::clicked, this, &DocumentRegisterWindow::PrintCopy);
    connect(writeButton, &QPushButton::clicked, this, &DocumentRegisterWindow::WriteFileAgain);
    connect(folderButton, &QPushButton::clicked, this, &DocumentRegisterWindow::ShowInFolder);
    connect(receiptsButton, &QPushButton::clicked, this, &DocumentRegisterWindow::ImportReceiptFiles);
    connect(resendButton, &QPushButton::clicked, this, &DocumentRegisterWindow::SendAgain);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QStringList written = ExportRegister();
        if (!written.isEmpty())
            Alert(QStringLiteral("IL REGISTRO E' STATO ESPORTATO:\r") + QDir::toNativeSeparators(written.join(u'\r')));
    });
    connect(yearButton, &QPushButton::clicked, this, &DocumentRegisterWindow::EditYear);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Other windows announce their own changes on the same channel, so the grid also follows
    // documents saved elsewhere.
    connect(&Changes(), &TableChanges::changed, this, [this](const QString& table) {
        if (table == Invoices)
            FillRegister();
    });

    FillRegister();
    Theme::centreOnScreen(this);
}

RegisterFilter DocumentRegisterWindow::filter() const
{
    return {yearBox->value(), kindBox->currentData().toString(), stateBox->currentData().toString()};
}

void DocumentRegisterWindow::FillRegister()
{
    // The model reset in fill loses the selection, so the current row's key is taken first and
    // used to select the row again afterwards.
    const QVariant chosenKey = [&] {
        const QModelIndex current = documentGrid->currentIndex();
        return current.isValid() ? m_list->rows()[size_t(current.row())].key : QVariant();
    }();
    std::vector<RegisterRow> rows;
    DbRecordset found;
    // On a read failure the alert is shown and rows stays empty, so the grid and the totals are
    // cleared.
    if (const auto error = attempt([&] {
            OpenDocumentRegister(found, Session().Connection, filter());
            rows = RegisterRows(found);
        }))
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE I DOCUMENTI: ") + FailureCause(*error) + u'.');
    QStringList totals;
    // Margin-scheme totals show only the total; the others show the taxable amount, the tax and
    // the total.
    if (!rows.empty())
        for (const RegisterTotal& total : RegisterTotals(rows))
            totals << (total.margin ? QStringLiteral("%1: TOTALE € %2").arg(total.caption, EuroText(total.total))
                                    : QStringLiteral("%1: IMPONIBILE € %2 - IMPOSTA € %3 - TOTALE € %4")
                                          .arg(total.caption, EuroText(total.taxable), EuroText(total.tax),
                                               EuroText(total.total)));
    totalsLabel->setText(totals.join(u'\n'));
    m_list->fill(std::move(rows));
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (!chosenKey.isNull() && m_list->rows()[size_t(row)].key == chosenKey)
            documentGrid->selectRow(row);
}

// Returns a copy of the selected row, or alerts and returns nothing; the bounds check also covers
// a current index left over from a smaller list.
std::optional<RegisterRow> DocumentRegisterWindow::chosen()
{
    const QModelIndex current = documentGrid->currentIndex();
    if (!current.isValid() || size_t(current.row()) >= m_list->rows().size()) {
        Alert(QStringLiteral("NESSUN DOCUMENTO E' SELEZIONATO: sceglierlo nell'elenco."));
        return std::nullopt;
    }
    return m_list->rows()[size_t(current.row())];
}

// Three outcomes: a read error is alerted, a document no longer stored is alerted, and in both
// cases the result is empty. Otherwise the stored document is returned.
std::optional<StoredDocument> DocumentRegisterWindow::storedDocument(const RegisterRow& row)
{
    std::optional<StoredDocument> stored;
    const auto error = attempt([&] { stored = ReadStoredDocument(Session().Connection, row.key); });
    if (error)
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE %1: %2.").arg(documentName(row), FailureCause(*error)));
    else if (!stored)
        Alert(QStringLiteral("%1 NON E' PIU' IN ARCHIVIO.").arg(documentName(row)));
    return stored;
}

void DocumentRegisterWindow::PrintCopy()
{
    const std::optional<RegisterRow> row = chosen();
    // Stops before reading when nothing is selected; chosen() has already alerted.
    const std::optional<StoredDocument> stored = row ? storedDocument(*row) : std::nullopt;
    if (!stored)
        return;
    if (!PrintCourtesyCopy(stored->document, stored->fileName))
        Alert(
            QStringLiteral("LA COPIA DI CORTESIA NON E' STATA CREATA: IMPOSSIBILE SCRIVERE NELLA CARTELLA ARCHIVIO."));
    TellUnshownDocument();
}

void DocumentRegisterWindow::WriteFileAgain()
{
    const std::optional<RegisterRow> row = chosen();
    const std::optional<StoredDocument> stored = row ? storedDocument(*row) : std::nullopt;
    if (!stored)
        return;
    const QString path = QDir(Session().ArchivePath).filePath(stored->fileName);
    // Whether the file was there before EnsureDocumentFile runs decides which of the two messages
    // is shown.
    const bool there = QFileInfo::exists(path);
    try {
        EnsureDocumentFile(*stored, Session().ArchivePath);
        Alert((there ? QStringLiteral("IL FILE XML DI %1 E' NELLA CARTELLA DEI DOCUMENTI ED E' QUELLO REGISTRATO:\r%2")
                     : QStringLiteral("IL FILE XML DI %1 E' STATO SCRITTO DI NUOVO DAL DATABASE:\r%2"))
                  .arg(documentName(*row), QDir::toNativeSeparators(path)));
    } catch (const PrintError& error) {
        // A PrintError message is shown as it is.
        Alert(QString::fromUtf8(error.what()));
    }
}

void DocumentRegisterWindow::ShowInFolder()
{
    // The folder, opened by the desktop's file manager; the path travels as a URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Session().ArchivePath)))
        Alert(QStringLiteral("LA CARTELLA DEI DOCUMENTI E':\r") + QDir::toNativeSeparators(Session().ArchivePath));
}

void DocumentRegisterWindow::ImportReceiptFiles()
{
    // Several receipt files can be chosen at once; the first filter keeps the receipt kinds
    // matched by their name patterns, and the second shows every XML file.
    const QStringList files = Seam<OpenFileDialog>::current().GetOpenFileNames(
        this, QStringLiteral("RICEVUTE DEL SISTEMA DI INTERSCAMBIO (UNA O PIU', ANCHE TUTTE QUELLE DI UNA CARTELLA)"),
        Session().ArchivePath, QStringLiteral("Ricevute SdI (*_RC_*.xml *_NS_*.xml *_MC_*.xml);;XML (*.xml)"));
    // A cancelled dialog returns an empty list and nothing is imported.
    if (files.isEmpty())
        return;
    ReceiptImport import;
    // On failure the cause is added to whatever lines the import holds, and the summary still
    // follows.
    if (const auto error = attempt([&] { import = ImportReceipts(Session().Connection, files); }))
        import.lines << QStringLiteral("IMPORTAZIONE INTERROTTA: ") + FailureCause(*error) + u'.';
    // The register refreshes only when at least one receipt was imported, and then through the
    // announcement.
    if (import.imported > 0)
        Changes().announce(Invoices, QVariant());
    // Reports imported receipts out of files chosen, then one line per note of the import.
    Alert(QStringLiteral("RICEVUTE IMPORTATE: %1 SU %2\r").arg(import.imported).arg(files.size()) +
          import.lines.join(u'\r'));
}

void DocumentRegisterWindow::SendAgain()
{
    const std::optional<RegisterRow> row = chosen();
    if (!row)
        return;
    // Only a document in RejectedState can be sent again.
    if (row->state != QLatin1String(RejectedState)) {
        Alert(QStringLiteral("%1 NON E' STATA SCARTATA: SI INVIA DI NUOVO SOLO UN DOCUMENTO SCARTATO DAL SISTEMA DI "
                             "INTERSCAMBIO.")
                  .arg(documentName(*row)));
        return;
    }
    if (AskBox(QStringLiteral("INVIO DI NUOVO %1, SCARTATA?\rStesso numero e stessa data, un nuovo file con i dati "
                              "attuali dell'azienda e del cliente; il file scartato resta.")
                   .arg(documentName(*row)),
               QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString()) != 1)
        return;
    const SaleOutcome outcome = ResendDocument(Session().Connection, row->key, Session().ArchivePath);
    // Done falls through to the announcement and the message. Refused and Changed list the
    // problems. NotStored and Unknown show the error's cause and return.
    switch (outcome.kind) {
    case SaleOutcome::Done:
        break;
    case SaleOutcome::Refused:
    case SaleOutcome::Changed:
        Alert(QStringLiteral("%1 NON E' STATA PREPARATA DI NUOVO:\r").arg(documentName(*row)) +
              outcome.problems.join(u'\r'));
        return;
    case SaleOutcome::NotStored:
    case SaleOutcome::Unknown:
        Alert(QStringLiteral("%1 NON E' STATA PREPARATA DI NUOVO: %2.")
                  .arg(documentName(*row), FailureCause(*outcome.error)));
        return;
    }
    // The announcement carries the new document's key and refills this grid through the change
    // handler.
    Changes().announce(Invoices, outcome.key);
    Alert(QStringLiteral("%1 E' PRONTA PER UN NUOVO INVIO.\rIl file da trasmettere al Sistema di Interscambio e'\r%2")
              .arg(documentName(*row), QDir::toNativeSeparators(outcome.file)) +
          (outcome.problems.isEmpty() ? QString() : u'\r' + outcome.problems.join(u'\r')));
}

// Writes the rows now in the grid, not a fresh read. The file name carries only the year, so
// exports of the same year with other filters overwrite the same files. Returns both paths, or an
// empty list after alerting a failure; the caller reports only a non-empty list.
QStringList DocumentRegisterWindow::ExportRegister()
{
    const RegisterFilter shown = filter();
    const Sheet sheet = RegisterSheet(m_list->rows(), shown);
    const QString base = QDir(Session().ArchivePath).filePath(QStringLiteral("REGISTRO_DOCUMENTI_%1").arg(shown.year));
    try {
        WriteXlsx(sheet, base + QStringLiteral(".xlsx"));
        WriteCsv(sheet, base + QStringLiteral(".csv"));
    } catch (const PrintError& error) {
        Alert(QString::fromUtf8(error.what()));
        return {};
    }
    return {base + QStringLiteral(".xlsx"), base + QStringLiteral(".csv")};
}

void DocumentRegisterWindow::EditYear()
{
    // A modal dialog on the stack: its controls are parented to it and go with it. The lambdas
    // below capture locals by reference, which works because exec() blocks until the dialog
    // closes.
    QDialog dialog(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setObjectName(QStringLiteral("AnnoDocumenti"));
    dialog.setWindowTitle(QStringLiteral("NUMERI E ANNO IVA"));
    dialog.setFixedSize(560, 250);
    Theme::paintForm(&dialog, Theme::WindowRed);
    // The year of the main window when the dialog opens; both labels and SetYearStart use it.
    const int year = yearBox->value();
    Controls::newLabel(&dialog, QStringLiteral("PRIMA FATTURA DEL %1, N.:").arg(year), QRect(10, 16, 330, 20));
    auto* numberBox = new QSpinBox(&dialog);
    numberBox->setObjectName(QStringLiteral("firstNumberBox"));
    numberBox->setGeometry(350, 12, 120, 26);
    numberBox->setRange(1, 9999999);
    Controls::newLabel(&dialog, QStringLiteral("PRIMO PROGRESSIVO DEL FILE:"), QRect(10, 56, 330, 20));
    QLineEdit* progressiveBox =
        Controls::newTextBox(&dialog, QStringLiteral("firstProgressiveBox"), QRect(350, 52, 120, 26), 5);
    QPushButton* startButton =
        Controls::newButton(&dialog, QStringLiteral("startButton"), QStringLiteral("IMPOSTA I PRIMI NUMERI"),
                            QRect(10, 90, 300, 40), Theme::ButtonRed, Theme::font(9));
    Controls::newLabel(&dialog, QStringLiteral("ANNO IVA CHIUSO (0: NESSUNO):"), QRect(10, 150, 330, 20));
    auto* closedBox = new QSpinBox(&dialog);
    closedBox->setObjectName(QStringLiteral("closedYearBox"));
    closedBox->setGeometry(350, 146, 120, 26);
    closedBox->setRange(0, 2999);
    // When the closed year cannot be read, the box stays at 0.
    attempt([&] { closedBox->setValue(ClosedVatYear(Session().Connection)); });
    QPushButton* closedButton =
        Controls::newButton(&dialog, QStringLiteral("closedYearButton"), QStringLiteral("SALVA ANNO IVA CHIUSO"),
                            QRect(10, 184, 300, 40), Theme::ButtonRed, Theme::font(9));
    QPushButton* done = Controls::newButton(&dialog, QStringLiteral("closeButton"), QStringLiteral("FINE"),
                                            QRect(430, 184, 110, 50), Theme::ButtonRed, Theme::font(9.75));
    connect(startButton, &QPushButton::clicked, &dialog, [&] {
        bool ok = false;
        // The progressive is read in base 36 after upper-casing: "00124" gives 1*1296 + 2*36 + 4 =
        // 1372. Blank or non-alphanumeric text fails and gets the alert.
        const qint64 progressive = progressiveBox->text().trimmed().toUpper().toLongLong(&ok, 36);
        if (!ok) {
            Alert(QStringLiteral("IL PROGRESSIVO E' DI CIFRE E LETTERE, AL PIU' 5 (ES. 00124)"));
            return;
        }
        QStringList problems;
        if (const auto error = attempt([&] {
                problems = SetYearStart(Session().Connection, {year, numberBox->value(), progressive});
            }))
            problems << FailureCause(*error);
        // On success the progressive is shown again through ProgressiveCode; otherwise every
        // problem, or the failure's cause, is listed.
        Alert(problems.isEmpty() ? QStringLiteral("LA PRIMA FATTURA DEL %1 AVRA' IL N. %2 E IL FILE IL PROGRESSIVO %3.")
                                       .arg(year)
                                       .arg(numberBox->value())
                                       .arg(ProgressiveCode(progressive))
                                 : QStringLiteral("I PRIMI NUMERI NON SONO STATI IMPOSTATI:\r") + problems.join(u'\r'));
    });
    // 0 means no VAT year is closed; any other value is the last year in which documents can no
    // longer be dated.
    connect(closedButton, &QPushButton::clicked, &dialog, [&] {
        if (const auto error = attempt([&] { SetClosedVatYear(Session().Connection, closedBox->value()); }))
            Alert(QStringLiteral("L'ANNO IVA CHIUSO NON E' STATO SALVATO: ") + FailureCause(*error) + u'.');
        else
            Alert(closedBox->value() > 0
                      ? QStringLiteral("NESSUN DOCUMENTO POTRA' ESSERE DATATO NEL %1 O PRIMA.").arg(closedBox->value())
                      : QStringLiteral("NESSUN ANNO IVA E' CHIUSO."));
    });
    // FINE is the only button that closes the dialog.
    connect(done, &QPushButton::clicked, &dialog, &QDialog::accept);
    Theme::centreOnScreen(&dialog);
    dialog.exec();
}
