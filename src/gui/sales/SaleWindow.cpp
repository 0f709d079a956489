/*
 * Runs the sale of one vehicle. It shows the vehicle, lets the user find or add a buyer and enter
 * the date, price, VAT treatment, payment and an optional trade-in, then records the sale and
 * issues its invoice. When the vehicle already has an invoice, the same form shows that invoice
 * read-only and offers only the courtesy copy and the credit note. ShowVehicle sets the whole form
 * from the vehicle binding, the stored invoice, the purchase and the costs. IssueInvoice and
 * IssueCreditNote hand their outcome to ShowIssued, which refreshes the form on failure and
 * announces the change on success. Changes from other windows reach the form through TableChanged.
 */
#include "gui/sales/SaleWindow.h"

#include "core/printing/PdfWriter.h"
#include "core/sales/CourtesyCopy.h"
#include "core/shell/Clock.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/RowMerge.h"
#include "core/shell/SessionState.h"
#include "core/shell/TableChanges.h"
#include "gui/clients/ClientRegisterForm.h"
#include "gui/sales/BuyerList.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/PrintedDocument.h"
#include "gui/ui/Controls.h"
#include "gui/ui/DatePicker.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

namespace {

// Places at 96 dpi.
namespace Place {
// The window has a fixed size, and every control sits at one of these rectangles. The command row
// runs from 524 to 590, inside the height of 600.
constexpr QSize Window{760, 600};
constexpr QRect Plate{10, 26, 130, 24};
constexpr QRect Description{146, 26, 604, 24};
constexpr QRect Status{10, 56, 740, 22};
constexpr QRect Search{10, 102, 380, 24};
constexpr QRect SearchButton{396, 98, 110, 32};
constexpr QRect NewClient{512, 98, 238, 32};
constexpr QRect Grid{10, 136, 740, 150};
// Widths of the buyer grid's three columns: 380 + 200 + 140 = 720, within the grid's 740.
constexpr int GridWidths[] = {380, 200, 140};
constexpr QRect Buyer{10, 292, 740, 22};
constexpr QRect Date{10, 340, 130, 24};
constexpr QRect Price{150, 340, 150, 24};
constexpr QRect Vat{310, 340, 440, 24};
constexpr QRect Payment{10, 390, 290, 24};
constexpr QRect Amounts{310, 370, 440, 80};
constexpr QRect TradeInPlate{10, 490, 110, 24};
constexpr QRect TradeInDescription{126, 490, 300, 24};
constexpr QRect TradeInKm{432, 490, 80, 24};
constexpr QRect TradeInRegistration{518, 490, 120, 24};
constexpr QRect TradeInValue{644, 490, 106, 24};
// The heading over the trade-in row, whose boxes start at 490 and whose own captions stand at 490
// - 18 = 472.
constexpr QPoint TradeInCaption{10, 452};
constexpr int CommandTop = 524;
constexpr int CommandHeight = 66;
// Each caption stands this far above its control, at the same left edge.
constexpr int LabelRise = 18;
} // namespace Place

// The same name is used to announce a vehicle change and to recognise one in TableChanged, so the
// two always match.
const QString Vehicles = QStringLiteral("VEICOLI");

QString dateText(const QDate& date)
{
    return QLocale().toString(date, QStringLiteral("dd/MM/yyyy"));
}

// For example, a document with number 12 that is not of CreditNoteKind reads "FATTURA N. 12 DEL "
// followed by its date.
QString documentName(const InvoiceDocument& document)
{
    return QStringLiteral("%1 N. %2 DEL %3")
        .arg(document.kind == QLatin1String(CreditNoteKind) ? QStringLiteral("NOTA DI CREDITO")
                                                            : QStringLiteral("FATTURA"),
             document.number, dateText(document.date));
}

// A private buyer is identified by the fiscal code, any other kind by the VAT number.
QString buyerText(const InvoiceBuyer& buyer)
{
    const QString number = buyer.kind == BuyerKind::Private ? QStringLiteral("C.F. ") + buyer.fiscalCode
                                                            : QStringLiteral("P.IVA ") + buyer.vatNumber;
    return QStringLiteral("ACQUIRENTE: %1 - %2 - %3 (%4)").arg(buyer.displayName(), number, buyer.town, buyer.province);
}

} // namespace

// The controls and connections are set up before the vehicle is opened. ShowVehicle runs even when
// opening fails, so the form is enabled or disabled as the binding then reports.
SaleWindow::SaleWindow(const QVariant& vehicle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(Session().Connection),
      m_key(vehicle), m_vehicle(SaleVehicleBinding())
{
    setObjectName(QStringLiteral("Vendita"));
    setWindowTitle(QStringLiteral("VENDITA - FATTURA ELETTRONICA"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);
    buildControls();

    connect(searchButton, &QPushButton::clicked, this, &SaleWindow::SearchBuyers);
    connect(newClientButton, &QPushButton::clicked, this, &SaleWindow::AddClient);
    connect(buyerGrid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { ChooseBuyer(m_buyerList->keyAt(index.row())); });
    connect(priceBox, &QLineEdit::textChanged, this, &SaleWindow::ShowAmounts);
    connect(tradeInValueBox, &QLineEdit::textChanged, this, &SaleWindow::ShowAmounts);
    connect(vatBox, &QComboBox::currentIndexChanged, this, &SaleWindow::ShowAmounts);
    connect(vatBox, &QComboBox::activated, this, &SaleWindow::CheckTreatment);
    connect(saleButton, &QPushButton::clicked, this, &SaleWindow::IssueInvoice);
    connect(copyButton, &QPushButton::clicked, this, &SaleWindow::PrintCopy);
    connect(creditNoteButton, &QPushButton::clicked, this, &SaleWindow::IssueCreditNote);
    connect(closeButton, &QPushButton::clicked, this, &SaleWindow::CloseWindow);
    // Lets client and vehicle changes made in other windows reach this form.
    connect(&Changes(), &TableChanges::changed, this, &SaleWindow::TableChanged);

    // attempt yields an error only when the call throws. The message then gives its cause.
    if (const auto error = attempt([&] { m_vehicle.open(m_db, m_key); }))
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE IL VEICOLO: ") + FailureCause(*error) + u'.');
    ShowVehicle();
    searchBox->setFocus();
    Theme::centreOnScreen(this);
}

void SaleWindow::buildControls()
{
    // Puts a caption LabelRise pixels above its control at the same left edge; the plate box at y
    // 26 gets its caption at y 8.
    auto caption = [this](const char* text, const QRect& place) {
        Controls::newLabel(this, QString::fromUtf8(text),
                           QRect(place.topLeft() - QPoint(0, Place::LabelRise), QSize()));
    };
    plateBox = Controls::newTextBox(this, QStringLiteral("plateBox"), Place::Plate);
    descriptionBox = Controls::newTextBox(this, QStringLiteral("descriptionBox"), Place::Description);
    // These two boxes only display the vehicle, so they take no typing and no focus.
    for (QLineEdit* box : {plateBox, descriptionBox}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    caption("VEICOLO:", Place::Plate);
    statusLabel = Controls::newLabel(this, QString(), Place::Status);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    QPalette yellow = statusLabel->palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    statusLabel->setPalette(yellow);

    searchBox = Controls::newTextBox(this, QStringLiteral("searchBox"), Place::Search, 50);
    searchBox->setToolTip(
        QStringLiteral("Parte del nome, della ditta, del codice fiscale o della partita IVA, e INVIO"));
    caption("ACQUIRENTE (NOME, DITTA, CODICE FISCALE O PARTITA IVA):", Place::Search);
    connect(searchBox, &QLineEdit::returnPressed, this, &SaleWindow::SearchBuyers);
    searchButton = Controls::newButton(this, QStringLiteral("searchButton"), QStringLiteral("CERCA"),
                                       Place::SearchButton, Theme::ButtonRed, Theme::font(9.75));
    newClientButton = Controls::newButton(this, QStringLiteral("newClientButton"), QStringLiteral("NUOVO CLIENTE..."),
                                          Place::NewClient, Theme::ButtonRed, Theme::font(9.75));

    m_buyerList = new BuyerList(this);
    buyerGrid = new QTableView(this);
    buyerGrid->setObjectName(QStringLiteral("buyerGrid"));
    buyerGrid->setGeometry(Place::Grid);
    buyerGrid->setModel(m_buyerList);
    buyerGrid->verticalHeader()->hide();
    buyerGrid->verticalHeader()->setDefaultSectionSize(18);
    // One width per column from Place::GridWidths.
    for (int column = 0; column < 3; ++column)
        buyerGrid->setColumnWidth(column, Place::GridWidths[column]);
    buyerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    buyerGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    buyerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    buyerGrid->setTabKeyNavigation(false);
    buyerGrid->setWordWrap(false);
    buyerGrid->setFont(Theme::font(8.25, false));
    // Besides clicks, this catches keyboard moves and the selectRow calls in SearchBuyers. The
    // clicked connection covers a click on the row that is already current, which does not change
    // the current row.
    connect(buyerGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { ChooseBuyer(m_buyerList->keyAt(index.row())); });

    buyerLabel = Controls::newLabel(this, QString(), Place::Buyer);
    buyerLabel->setObjectName(QStringLiteral("buyerLabel"));

    dateBox = new DatePicker(this);
    dateBox->setObjectName(QStringLiteral("dateBox"));
    dateBox->setGeometry(Place::Date);
    caption("DATA:", Place::Date);
    priceBox = Controls::newTextBox(this, QStringLiteral("priceBox"), Place::Price, 15);
    priceBox->setAlignment(Qt::AlignRight);
    installAmountBox(priceBox);
    caption("PREZZO (IVA INCL.):", Place::Price);
    vatBox = new QComboBox(this);
    vatBox->setObjectName(QStringLiteral("vatBox"));
    vatBox->setGeometry(Place::Vat);
    // Each item carries the treatment code, which VatTreatmentOf reads back and findData searches
    // for.
    vatBox->addItem(QStringLiteral("IVA 22% COMPRESA NEL PREZZO"), VatTreatmentCode(VatTreatment::Ordinary22));
    vatBox->addItem(QStringLiteral("REGIME DEL MARGINE, BENI USATI (ART. 36 D.L. 41/1995)"),
                    VatTreatmentCode(VatTreatment::Margin));
    caption("IVA:", Place::Vat);
    paymentBox = new QComboBox(this);
    paymentBox->setObjectName(QStringLiteral("paymentBox"));
    paymentBox->setGeometry(Place::Payment);
    // Items carry the payment code, so a stored invoice's payment can be found with findData.
    // Index 0 is the default offered for a new sale.
    for (const InvoiceCode& method : PaymentMethods())
        paymentBox->addItem(QString::fromLatin1(method.caption), QString::fromLatin1(method.code));
    caption("PAGAMENTO:", Place::Payment);
    amountsLabel = Controls::newLabel(this, QString(), Place::Amounts);
    amountsLabel->setObjectName(QStringLiteral("amountsLabel"));
    amountsLabel->setWordWrap(true);
    tradeInPlateBox = Controls::newTextBox(this, QStringLiteral("tradeInPlateBox"), Place::TradeInPlate, 20);
    installUpperCase(tradeInPlateBox);
    Controls::newLabel(this, QStringLiteral("PERMUTA: IL VEICOLO CHE L'ACQUIRENTE DA' IN PAGAMENTO"),
                       QRect(Place::TradeInCaption, QSize()));
    caption("TARGA:", Place::TradeInPlate);
    tradeInDescriptionBox =
        Controls::newTextBox(this, QStringLiteral("tradeInDescriptionBox"), Place::TradeInDescription, 150);
    installUpperCase(tradeInDescriptionBox);
    caption("DESCRIZIONE:", Place::TradeInDescription);
    tradeInKmBox = Controls::newTextBox(this, QStringLiteral("tradeInKmBox"), Place::TradeInKm, 9);
    tradeInKmBox->setAlignment(Qt::AlignRight);
    caption("KM:", Place::TradeInKm);
    tradeInRegistrationBox = new DatePicker(this);
    tradeInRegistrationBox->setObjectName(QStringLiteral("tradeInRegistrationBox"));
    tradeInRegistrationBox->setGeometry(Place::TradeInRegistration);
    caption("IMMATRIC.:", Place::TradeInRegistration);
    tradeInValueBox = Controls::newTextBox(this, QStringLiteral("tradeInValueBox"), Place::TradeInValue, 15);
    tradeInValueBox->setAlignment(Qt::AlignRight);
    installAmountBox(tradeInValueBox);
    caption("VALORE:", Place::TradeInValue);
    // Enter moves on to the next control in these boxes instead of triggering a button.
    for (QWidget* box : std::initializer_list<QWidget*>{dateBox, priceBox, tradeInPlateBox, tradeInDescriptionBox,
                                                        tradeInKmBox, tradeInRegistrationBox, tradeInValueBox})
        installEnterAsTab(box);

    // Their captions grey out like the others' when a command does not apply.
    auto command = [this](const char* name, const char* text, int left, int width) {
        return Controls::newButton(this, QString::fromLatin1(name), QString::fromUtf8(text),
                                   QRect(left, Place::CommandTop, width, Place::CommandHeight), Theme::ButtonRed,
                                   Theme::font(9.75));
    };
    saleButton = command("saleButton", "REGISTRA VENDITA\nE FATTURA", 10, 250);
    copyButton = command("copyButton", "COPIA DI\nCORTESIA", 270, 150);
    creditNoteButton = command("creditNoteButton", "NOTA DI\nCREDITO", 430, 150);
    closeButton = command("closeButton", "FINE", 640, 110);

    // Tab follows this list in order, each control after the one before it.
    QWidget* const order[] = {searchBox,       searchButton,
                              newClientButton, buyerGrid,
                              dateBox,         priceBox,
                              vatBox,          paymentBox,
                              tradeInPlateBox, tradeInDescriptionBox,
                              tradeInKmBox,    tradeInRegistrationBox,
                              tradeInValueBox, saleButton,
                              copyButton,      creditNoteButton,
                              closeButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Sets the whole form from the binding. A vehicle with an invoice key has its stored document read
// and shown read-only. Otherwise the form is reset for a new sale with today's date, the vehicle's
// price and an offered treatment.
void SaleWindow::ShowVehicle()
{
    const SaleVehicle& shown = m_vehicle.read();
    plateBox->setText(shown.plate);
    descriptionBox->setText(shown.description);
    // Cleared before reading, so an invoice that cannot be read leaves the form in its unsold
    // state.
    m_invoice.reset();
    if (!shown.invoice.isEmpty())
        if (const auto error = attempt([&] { m_invoice = ReadStoredDocument(m_db, shown.invoice.toLongLong()); }))
            Alert(QStringLiteral("IMPOSSIBILE LEGGERE LA FATTURA DEL VEICOLO: ") + FailureCause(*error) + u'.');
    const bool sold = m_invoice.has_value();
    // Inputs work only while the vehicle is still in the archive and has no invoice.
    for (QWidget* input : std::initializer_list<QWidget*>{
             searchBox, searchButton, newClientButton, buyerGrid, dateBox, priceBox, vatBox, paymentBox, saleButton,
             tradeInPlateBox, tradeInDescriptionBox, tradeInKmBox, tradeInRegistrationBox, tradeInValueBox})
        input->setEnabled(m_vehicle.isShown() && !sold);
    // The trade-in boxes are always emptied here. The sold branch refills the description and
    // value only when the invoice has a trade-in value.
    for (QLineEdit* box : {tradeInPlateBox, tradeInDescriptionBox, tradeInKmBox, tradeInValueBox})
        box->clear();
    tradeInRegistrationBox->setValue(QDate());
    copyButton->setEnabled(sold);
    creditNoteButton->setEnabled(sold);

    if (sold) {
        const InvoiceDocument& document = m_invoice->document;
        statusLabel->setText(QStringLiteral("VENDUTO: %1").arg(documentName(document)));
        buyerLabel->setText(buyerText(document.buyer));
        dateBox->setValue(document.date);
        priceBox->setText(EuroText(document.amounts.total));
        // findData gives -1 when the code is missing, which leaves the combo with no item chosen.
        vatBox->setCurrentIndex(vatBox->findData(VatTreatmentCode(document.treatment)));
        paymentBox->setCurrentIndex(paymentBox->findData(document.payment));
        if (document.tradeInValue.units != 0) {
            tradeInDescriptionBox->setText(document.tradeIn);
            tradeInDescriptionBox->setCursorPosition(0);
            tradeInValueBox->setText(EuroText(document.tradeInValue));
        }
        // Keeps the invoice's client as the buyer key. CloseWindow does not ask about it because
        // an invoice exists.
        m_buyer = m_invoice->client;
        // A stray Enter closes the window rather than printing a copy.
        closeButton->setFocus();
        return;
    }
    // Read errors here are dropped. The purchase then stays empty, which SaleTreatmentFor receives
    // as it is and which hides the margin line in ShowAmounts.
    m_purchase.reset();
    m_costs.clear();
    if (m_vehicle.isShown())
        attempt([&] {
            m_purchase = ReadPurchase(m_db, m_key);
            for (const Cost& cost : ReadCosts(m_db, m_key))
                m_costs << cost.counted();
        });
    m_rule = SaleTreatmentFor(m_purchase);
    // When DaysInStock gives no count, the status reads just "IN STOCK".
    const std::optional<qint64> days = DaysInStock(shown.loadDate, QDate(), Today());
    QString status = !m_vehicle.isShown() ? QStringLiteral("IL VEICOLO NON E' PIU' IN ARCHIVIO")
                     : days               ? QStringLiteral("IN STOCK DA %1 GIORNI").arg(*days)
                                          : QStringLiteral("IN STOCK");
    if (m_vehicle.isShown() && !m_rule.warning.isEmpty())
        status += QStringLiteral(" - ") + m_rule.warning;
    statusLabel->setText(status);
    m_buyer.clear();
    buyerLabel->setText(QStringLiteral("ACQUIRENTE: NESSUNO SCELTO"));
    // Remembered so that IssueInvoice can tell a date still left at the offered day from one the
    // user chose.
    m_offeredDay = Today();
    dateBox->setValue(m_offeredDay);
    priceBox->setText(shown.price);
    // As its purchase allows; without one, a new vehicle is sold with VAT, a used one usually
    // under the margin scheme.
    const VatTreatment offered = m_rule.offered.value_or(shown.isNew ? VatTreatment::Ordinary22 : VatTreatment::Margin);
    vatBox->setCurrentIndex(vatBox->findData(VatTreatmentCode(offered)));
    paymentBox->setCurrentIndex(0);
    // Called directly because setting the same price text again raises no textChanged.
    ShowAmounts();
}

// Reloads the vehicle while keeping the user's entries. The row read before and the same row with
// the typed price are merged with the row stored now by MergeStoredRow. If reopening fails, the
// form is left untouched.
void SaleWindow::RefreshVehicle()
{
    const SaleVehicle read = m_vehicle.read();
    SaleVehicle typed = read;
    typed.price = priceBox->text();
    const bool wasSold = m_invoice.has_value();
    if (attempt([&] { m_vehicle.open(m_db, m_key); }))
        return;
    // The price shown afterwards is the one the merge picks from the three versions.
    const MergedRow<SaleVehicle> merged = MergeStoredRow(read, typed, m_vehicle.read());
    const QVariant buyer = m_buyer;
    const QDate date = dateBox->value();
    const int vat = vatBox->currentIndex();
    const int payment = paymentBox->currentIndex();
    const QStringList tradeIn{tradeInPlateBox->text(), tradeInDescriptionBox->text(), tradeInKmBox->text(),
                              tradeInValueBox->text()};
    const QDate registration = tradeInRegistrationBox->value();
    // ShowVehicle resets every input, so the user's choices are saved in the lines above first.
    ShowVehicle();
    // If the vehicle was sold or is sold now, the stored invoice is shown exactly as stored.
    if (wasSold || m_invoice)
        return;
    // Still for sale: what the user chose stays.
    priceBox->setText(merged.shown.price);
    dateBox->setValue(date);
    vatBox->setCurrentIndex(vat);
    paymentBox->setCurrentIndex(payment);
    tradeInPlateBox->setText(tradeIn[0]);
    tradeInDescriptionBox->setText(tradeIn[1]);
    tradeInKmBox->setText(tradeIn[2]);
    tradeInValueBox->setText(tradeIn[3]);
    tradeInRegistrationBox->setValue(registration);
    // Choosing the buyer again re-reads it and its version. A buyer that can no longer be read
    // leaves none chosen.
    ChooseBuyer(buyer);
}

void SaleWindow::SearchBuyers()
{
    // OpenBuyerSearch fills m_found with the matches for the typed text. On failure the list keeps
    // its old rows.
    if (const auto error = attempt([&] { OpenBuyerSearch(m_found, m_db, searchBox->text()); })) {
        Alert(QStringLiteral("RICERCA NON RIUSCITA: ") + FailureCause(*error) + u'.');
        return;
    }
    m_buyerList->fill(m_found);
    // The current buyer's row is selected again if it is among the results, otherwise a single
    // result is selected. Either selection picks that buyer through currentRowChanged.
    if (const int row = m_buyerList->rowOf(m_buyer); row >= 0)
        buyerGrid->selectRow(row);
    else if (m_buyerList->rowCount() == 1)
        buyerGrid->selectRow(0);
}

// Clears the buyer and its version first, so a null key or a failed read leaves no buyer chosen.
// The version read here travels in the sale request.
void SaleWindow::ChooseBuyer(const QVariant& key)
{
    m_buyer = QVariant();
    m_buyerVersion = QVariant();
    std::optional<InvoiceBuyer> buyer;
    if (!key.isNull())
        attempt([&] { buyer = ReadBuyer(m_db, key, &m_buyerVersion); });
    if (!buyer) {
        buyerLabel->setText(QStringLiteral("ACQUIRENTE: NESSUNO SCELTO"));
        return;
    }
    m_buyer = key;
    buyerLabel->setText(buyerText(*buyer));
}

// A new buyer is added in the client register; the client it stored last becomes the buyer.
void SaleWindow::AddClient()
{
    // Records only client keys announced while the register is open. If several clients are
    // stored, the last key announced wins.
    QVariant added;
    const QMetaObject::Connection heard =
        connect(&Changes(), &TableChanges::changed, this, [&added](const QString& table, const QVariant& key) {
            if (table == QLatin1String("CLIENTI") && !key.isNull())
                added = key;
        });
    ClientRegisterForm clients(this);
    clients.exec();
    // The lambda holds a reference to a local, so it is disconnected as soon as the register
    // closes.
    disconnect(heard);
    if (!added.isNull())
        ChooseBuyer(added);
}

void SaleWindow::ShowAmounts()
{
    // An unreadable price counts as zero and clears the amounts.
    const Amount price = AmountOfText(priceBox->text()).value_or(Amount{});
    const auto treatment = VatTreatmentOf(vatBox->currentData().toString());
    // Nothing is shown for a price that is not positive, not whole cents, or without a known
    // treatment.
    if (price.units <= 0 || !IsCents(price) || !treatment) {
        amountsLabel->setText(QString());
        return;
    }
    const SaleAmounts amounts = SplitPrice(price, *treatment);
    // What the buyer pays once the trade-in is taken.
    const Amount tradeIn =
        m_invoice ? m_invoice->document.tradeInValue : AmountOfText(tradeInValueBox->text()).value_or(Amount{});
    // A price of 16.800,00 with a trade-in of 3.000,00 adds "DA PAGARE" 13.800,00. A trade-in
    // above the price adds no line.
    const QString toPay = tradeIn.units > 0 && tradeIn <= price
                              ? QStringLiteral("\nPERMUTA € %1 - DA PAGARE € %2")
                                    .arg(EuroText(tradeIn), EuroText(Amount{price.units - tradeIn.units}))
                              : QString();
    if (*treatment != VatTreatment::Margin) {
        amountsLabel->setText(QStringLiteral("IMPONIBILE € %1 - IVA 22% € %2 - TOTALE € %3")
                                  .arg(EuroText(amounts.taxable), EuroText(amounts.tax), EuroText(amounts.total)) +
                              toPay);
        return;
    }
    QString text = QStringLiteral("TOTALE € %1 - IVA NON ESPOSTA (REGIME DEL MARGINE)").arg(EuroText(amounts.total));
    // The margin and its VAT appear only for an unsold vehicle whose purchase was read, using the
    // purchase price and the counted costs.
    if (m_purchase && !m_invoice) {
        const VehicleMargin margin = MarginOf(price, m_purchase->price, m_costs);
        text +=
            QStringLiteral("\nMARGINE € %1 - IVA SUL MARGINE € %2").arg(EuroText(margin.margin), EuroText(margin.vat));
    }
    amountsLabel->setText(text + toPay);
}

// Connected to activated, so only the user's own choice is checked. Treatments set by ShowVehicle
// or RefreshVehicle are not refused here. A refused margin scheme falls back to ordinary 22% VAT.
void SaleWindow::CheckTreatment()
{
    if (m_rule.marginAllowed || VatTreatmentOf(vatBox->currentData().toString()) != VatTreatment::Margin)
        return;
    Alert(MarginRefusedMessage() + u'.');
    vatBox->setCurrentIndex(vatBox->findData(VatTreatmentCode(VatTreatment::Ordinary22)));
}

void SaleWindow::IssueInvoice()
{
    // A window left open past midnight: the day it offered as today is today no more.
    if (dateBox->value() == m_offeredDay && m_offeredDay != Today()) {
        m_offeredDay = Today();
        dateBox->setValue(m_offeredDay);
    }
    // A price that cannot be read stops the invoice and puts the cursor back on the price.
    const std::optional<Amount> price = AmountOfText(priceBox->text());
    if (!price) {
        Alert(QStringLiteral("LA FATTURA NON E' STATA EMESSA:\rIL PREZZO \"%1\" NON E' UN IMPORTO: scrivere il punto "
                             "tra le migliaia e la virgola prima dei decimali (es. 16.800,00).")
                  .arg(priceBox->text()));
        priceBox->setFocus();
        return;
    }
    SaleRequest request;
    request.vehicle = m_key;
    request.client = m_buyer;
    request.date = dateBox->value();
    request.price = *price;
    // An unknown treatment code is sent as ordinary 22% VAT.
    request.treatment = VatTreatmentOf(vatBox->currentData().toString()).value_or(VatTreatment::Ordinary22);
    request.payment = paymentBox->currentData().toString();
    // The vehicle and buyer versions read earlier go with the request. A change stored since then
    // comes back as a Changed outcome.
    request.vehicleVersion = m_vehicle.read().version;
    request.buyerVersion = m_buyerVersion;
    QString problem;
    // TypedTradeIn gives nothing both when no trade-in was typed and when one field is wrong. Only
    // a non-empty problem marks the second case.
    request.tradeIn = TypedTradeIn(problem);
    if (!problem.isEmpty()) {
        Alert(QStringLiteral("LA FATTURA NON E' STATA EMESSA:\r") + problem);
        return;
    }
    // A date of another year opens or joins that year's series: asked first.
    if (request.date.isValid() && request.date.year() != Today().year()) {
        if (AskBox(QStringLiteral("LA DATA %1 NON E' DELL'ANNO IN CORSO: LA FATTURA SARA' NUMERATA TRA QUELLE DEL %2.\r"
                                  "Confermi la data?")
                       .arg(dateText(request.date))
                       .arg(request.date.year()),
                   QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString()) != 1)
            return;
        // Set only after the user confirms the other year.
        request.otherYear = true;
    }
    // RecordSale stores the sale and writes its file under the archive path. ShowIssued handles
    // every outcome.
    ShowIssued(RecordSale(m_db, request, Session().ArchivePath), QStringLiteral("LA FATTURA"), QString());
}

// A buyer chosen and no invoice issued yet: the sale would be lost without a word.
void SaleWindow::CloseWindow()
{
    // Choosing save closes the window only if the invoice was actually issued. A refused or failed
    // issue keeps it open.
    if (!m_invoice && m_vehicle.isShown() && !m_buyer.isNull()) {
        switch (AskSaveChanges(QStringLiteral("LA FATTURA NON E' STATA EMESSA.\rEMETTERE LA FATTURA ORA?"))) {
        case UnsavedChanges::Stay:
            return;
        case UnsavedChanges::Save:
            IssueInvoice();
            if (!m_invoice)
                return;
            break;
        case UnsavedChanges::Discard:
            break;
        }
    }
    done(Accepted);
}

// Gives nothing when all four boxes are blank and no registration date is set. Kilometres and
// value are read as amounts only when typed, so a blank one keeps the default of TradeIn.
std::optional<TradeIn> SaleWindow::TypedTradeIn(QString& problem) const
{
    const QLineEdit* const boxes[] = {tradeInPlateBox, tradeInDescriptionBox, tradeInKmBox, tradeInValueBox};
    if (std::all_of(std::begin(boxes), std::end(boxes),
                    [](const QLineEdit* box) { return box->text().trimmed().isEmpty(); }) &&
        !tradeInRegistrationBox->value().isValid())
        return std::nullopt;
    TradeIn tradeIn;
    tradeIn.plate = tradeInPlateBox->text().trimmed();
    tradeIn.description = tradeInDescriptionBox->text().trimmed();
    tradeIn.registration = tradeInRegistrationBox->value();
    const std::pair<const QLineEdit*, const char*> amounts[] = {{tradeInKmBox, "I KM"}, {tradeInValueBox, "IL VALORE"}};
    for (const auto& [box, name] : amounts) {
        if (box->text().trimmed().isEmpty())
            continue;
        const std::optional<Amount> value = AmountOfText(box->text());
        if (!value) {
            problem =
                QStringLiteral("%1 DELLA PERMUTA \"%2\" NON E' UN IMPORTO.").arg(QLatin1String(name), box->text());
            return std::nullopt;
        }
        (box == tradeInKmBox ? tradeIn.km : tradeIn.value) = *value;
    }
    return tradeIn;
}

// Prints the copy again from the stored document under its stored file name.
void SaleWindow::PrintCopy()
{
    if (!m_invoice)
        return;
    if (!PrintCourtesyCopy(m_invoice->document, m_invoice->fileName))
        Alert(
            QStringLiteral("LA COPIA DI CORTESIA NON E' STATA CREATA: IMPOSSIBILE SCRIVERE NELLA CARTELLA ARCHIVIO."));
    TellUnshownDocument();
}

// Issues the credit note dated today against the shown invoice, after the user confirms.
void SaleWindow::IssueCreditNote()
{
    if (!m_invoice)
        return;
    if (AskBox(QStringLiteral("EMETTO LA NOTA DI CREDITO CHE STORNA LA %1?\rIl veicolo tornera' disponibile.")
                   .arg(documentName(m_invoice->document)),
               QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString()) != 1)
        return;
    // The vehicle the sale took in part payment is never removed unasked, nor once sold again.
    std::optional<TradeInVehicle> tradeIn;
    // A failed lookup is dropped. No trade-in question is then asked, and nothing is removed.
    attempt([&] { tradeIn = TradeInOf(m_db, m_invoice->key); });
    bool removeTradeIn = false;
    // Added to the success message by ShowIssued, after the document name.
    QString done = QStringLiteral(": IL VEICOLO E' DI NUOVO DISPONIBILE");
    if (tradeIn && tradeIn->inStock) {
        removeTradeIn =
            AskBox(QStringLiteral("IL VEICOLO RITIRATO IN PERMUTA, TARGA %1, E' ANCORA IN STOCK.\rLo elimino "
                                  "dall'archivio insieme al suo acquisto e ai suoi costi?")
                       .arg(tradeIn->plate),
                   QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString()) == 1;
        if (!removeTradeIn)
            done += QStringLiteral(".\rIL VEICOLO IN PERMUTA %1 RESTA IN STOCK").arg(tradeIn->plate);
    } else if (tradeIn) {
        done +=
            QStringLiteral(".\rIL VEICOLO IN PERMUTA %1 E' GIA' STATO VENDUTO: RESTA IN ARCHIVIO").arg(tradeIn->plate);
    }
    ShowIssued(RecordCreditNote(m_db, m_invoice->key, Today(), Session().ArchivePath, removeTradeIn),
               QStringLiteral("LA NOTA DI CREDITO"), done);
}

// Every outcome except Done reads the vehicle again and tells why nothing, or possibly nothing,
// was stored. Done announces the change, prints the courtesy copy and names the file to send.
void SaleWindow::ShowIssued(const SaleOutcome& outcome, const QString& what, const QString& done)
{
    switch (outcome.kind) {
    case SaleOutcome::Refused:
        Alert(QStringLiteral("%1 NON E' STATA EMESSA:\r").arg(what) + outcome.problems.join(u'\r'));
        RefreshVehicle();
        return;
    case SaleOutcome::NotStored:
        Alert(QStringLiteral("%1 NON E' STATA EMESSA: %2.\rNulla e' stato registrato: i dati sono ancora nella "
                             "finestra.")
                  .arg(what, FailureCause(*outcome.error)));
        RefreshVehicle();
        return;
    case SaleOutcome::Changed:
        // The window shows what is stored now, and the user decides again.
        RefreshVehicle();
        // Reads the buyer and its version again, so a new attempt carries the version stored now.
        ChooseBuyer(m_buyer);
        Alert(QStringLiteral("%1 NON E' STATA EMESSA:\r").arg(what) + outcome.problems.join(u'\r'));
        return;
    case SaleOutcome::Unknown:
        Alert(QStringLiteral("IL COLLEGAMENTO AL DATABASE SI E' INTERROTTO MENTRE %1 VENIVA REGISTRATA: NON E' CERTO "
                             "CHE LO SIA STATA.\rRiaprire la vendita del veicolo per controllare.")
                  .arg(what));
        RefreshVehicle();
        return;
    case SaleOutcome::Done:
        break;
    }
    // The window reads its vehicle again on hearing of it, as the vehicle form does.
    Changes().announce(QStringLiteral("FATTURE"), outcome.key);
    Changes().announce(Vehicles, m_key);
    // The copy is given only the file's name, taken from its full path.
    if (!PrintCourtesyCopy(outcome.document, QFileInfo(outcome.file).fileName()))
        Alert(
            QStringLiteral("LA COPIA DI CORTESIA NON E' STATA CREATA: IMPOSSIBILE SCRIVERE NELLA CARTELLA ARCHIVIO."));
    TellUnshownDocument();
    // The full file path is shown in native separators, and any notes from the outcome are added
    // one per line.
    Alert(QStringLiteral("%1 REGISTRATA%2.\rIl file da trasmettere al Sistema di Interscambio e'\r%3")
              .arg(documentName(outcome.document), done, QDir::toNativeSeparators(outcome.file)) +
          (outcome.problems.isEmpty() ? QString() : u'\r' + outcome.problems.join(u'\r')));
}

// A client change repeats the search only when results are shown. A vehicle change is acted on
// only when its key matches this window's vehicle, compared as whole numbers.
void SaleWindow::TableChanged(const QString& table, const QVariant& key)
{
    if (table == QLatin1String("CLIENTI") && m_buyerList->rowCount() > 0)
        SearchBuyers();
    else if (table == Vehicles && key.toLongLong() == m_key.toLongLong())
        RefreshVehicle();
}
