/*
 * Edits the purchase of one vehicle and the costs spent on it before its sale, and shows what they
 * add up to. The constructor builds and wires the controls, then calls ShowVehicle. ShowVehicle
 * reads the vehicle and its purchase from the session connection kept in m_db, and through
 * ShowCosts and ShowMargin it also reads the costs and any sale. The seller is either a client of
 * the register, kept as the key m_seller after a search, or a typed name, which clears that key.
 * Saving a purchase or adding or deleting a cost validates, writes, announces the changed table
 * through Changes() and reloads, and FINE asks before it drops typed input.
 */
#include "gui/purchases/PurchaseWindow.h"

#include "core/sales/Sale.h"
#include "core/shell/Clock.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/TableChanges.h"
#include "core/vehicles/VehicleSearch.h"
#include "gui/sales/BuyerList.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/DatePicker.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{760, 604};
constexpr QRect Plate{10, 26, 130, 24};
constexpr QRect Description{146, 26, 604, 24};
constexpr QRect Used{10, 56, 740, 22};
constexpr QRect Date{10, 104, 130, 24};
constexpr QRect Kind{150, 104, 600, 24};
constexpr QRect Seller{10, 152, 380, 24};
constexpr QRect SellerSearch{396, 148, 170, 32};
constexpr QRect SellerGrid{10, 184, 740, 92};
// Widths of the seller grid's three columns.
constexpr int SellerWidths[] = {380, 200, 140};
constexpr QRect Price{10, 302, 150, 24};
constexpr QRect Document{170, 302, 200, 24};
constexpr QRect DocumentDate{380, 302, 130, 24};
constexpr QRect CostGrid{10, 350, 740, 104};
// Widths of the cost grid's five columns, in header order.
constexpr int CostWidths[] = {90, 250, 200, 100, 80};
constexpr QRect CostDate{10, 478, 120, 24};
constexpr QRect CostDescription{136, 478, 226, 24};
constexpr QRect CostSupplier{368, 478, 160, 24};
constexpr QRect CostAmount{534, 478, 100, 24};
constexpr QRect CostVat{640, 480, 110, 20};
constexpr QRect Margin{10, 508, 740, 36};
constexpr int CommandTop = 550;
constexpr int CommandHeight = 46;
// Captions sit this many pixels above the control they name.
constexpr int LabelRise = 18;
} // namespace Place

QString euro(Amount amount)
{
    // EuroText's figure with a euro sign in front.
    return QStringLiteral("€ ") + EuroText(amount);
}

QString dateText(const QDate& date)
{
    // A date never set, or otherwise invalid, shows as empty.
    return date.isValid() ? QLocale().toString(date, QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

PurchaseWindow::PurchaseWindow(const QVariant& vehicle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(Session().Connection),
      m_key(vehicle)
{
    setObjectName(QStringLiteral("Acquisto"));
    setWindowTitle(QStringLiteral("ACQUISTO E COSTI DEL VEICOLO"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);
    buildControls();

    connect(sellerSearchButton, &QPushButton::clicked, this, &PurchaseWindow::SearchSellers);
    // Enter in the seller box searches, just as the button does.
    connect(sellerBox, &QLineEdit::returnPressed, this, &PurchaseWindow::SearchSellers);
    // A name typed is a seller outside the register.
    connect(sellerBox, &QLineEdit::textEdited, this, [this] { m_seller.clear(); });
    // A click chooses the client whose key is in that row of the result list.
    connect(sellerGrid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { ChooseSeller(m_sellers->keyAt(index.row())); });
    connect(saveButton, &QPushButton::clicked, this, &PurchaseWindow::SavePurchase);
    connect(addCostButton, &QPushButton::clicked, this, &PurchaseWindow::AddCost);
    connect(deleteCostButton, &QPushButton::clicked, this, &PurchaseWindow::DeleteCost);
    connect(closeButton, &QPushButton::clicked, this, &PurchaseWindow::CloseWindow);

    // Everything is loaded before focus goes to the purchase date.
    ShowVehicle();
    dateBox->setFocus();
    Theme::centreOnScreen(this);
}

void PurchaseWindow::buildControls()
{
    // Each caption's top-left corner is LabelRise pixels above its control's, with an empty size.
    auto caption = [this](const char* text, const QRect& place) {
        Controls::newLabel(this, QString::fromUtf8(text),
                           QRect(place.topLeft() - QPoint(0, Place::LabelRise), QSize()));
    };
    auto picker = [this](const char* name, const QRect& place) {
        auto* box = new DatePicker(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(place);
        return box;
    };
    // Every grid is read-only and selects one whole row, and Tab leaves the grid instead of moving
    // between cells.
    auto grid = [this](const char* name, const QRect& place) {
        auto* view = new QTableView(this);
        view->setObjectName(QString::fromLatin1(name));
        view->setGeometry(place);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(18);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setTabKeyNavigation(false);
        view->setWordWrap(false);
        view->setFont(Theme::font(8.25, false));
        return view;
    };

    plateBox = Controls::newTextBox(this, QStringLiteral("plateBox"), Place::Plate);
    descriptionBox = Controls::newTextBox(this, QStringLiteral("descriptionBox"), Place::Description);
    // Plate and description only display the vehicle: they are read-only and focus skips them.
    for (QLineEdit* box : {plateBox, descriptionBox}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    caption("VEICOLO:", Place::Plate);
    usedLabel = Controls::newLabel(this, QString(), Place::Used);
    usedLabel->setObjectName(QStringLiteral("usedLabel"));
    QPalette yellow = usedLabel->palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    usedLabel->setPalette(yellow);

    dateBox = picker("dateBox", Place::Date);
    caption("DATA ACQUISTO:", Place::Date);
    kindBox = new QComboBox(this);
    kindBox->setObjectName(QStringLiteral("kindBox"));
    kindBox->setGeometry(Place::Kind);
    // Each kind shows its caption and keeps its code as item data; TypedPurchase reads the code
    // back, and ShowVehicle finds the item by it.
    for (const PurchaseKindText& kind : PurchaseKinds())
        kindBox->addItem(QString::fromLatin1(kind.caption), QString::fromLatin1(kind.code));
    caption("COME E' STATO ACQUISTATO:", Place::Kind);

    sellerBox = Controls::newTextBox(this, QStringLiteral("sellerBox"), Place::Seller, 200);
    sellerBox->setToolTip(QStringLiteral("Il nome del venditore, o parte del nome di un cliente e INVIO per cercarlo"));
    installUpperCase(sellerBox);
    caption("VENDITORE (CLIENTE DELL'ARCHIVIO O NOME):", Place::Seller);
    sellerSearchButton =
        Controls::newButton(this, QStringLiteral("sellerSearchButton"), QStringLiteral("CERCA CLIENTE"),
                            Place::SellerSearch, Theme::ButtonRed, Theme::font(9.75));
    // The seller results are held in a BuyerList, which gives a row's key through keyAt and a
    // key's row through rowOf.
    m_sellers = new BuyerList(this);
    sellerGrid = grid("sellerGrid", Place::SellerGrid);
    sellerGrid->setModel(m_sellers);
    for (int column = 0; column < 3; ++column)
        sellerGrid->setColumnWidth(column, Place::SellerWidths[column]);

    priceBox = Controls::newTextBox(this, QStringLiteral("priceBox"), Place::Price, 15);
    priceBox->setAlignment(Qt::AlignRight);
    installAmountBox(priceBox);
    caption("PREZZO PAGATO:", Place::Price);
    documentBox = Controls::newTextBox(this, QStringLiteral("documentBox"), Place::Document, 30);
    installUpperCase(documentBox);
    caption("DOCUMENTO N.:", Place::Document);
    documentDateBox = picker("documentDateBox", Place::DocumentDate);
    caption("DEL:", Place::DocumentDate);

    // Cost rows start empty, and ShowCosts appends one per cost in m_costs order, so a grid row
    // number is also an index into m_costs, which DeleteCost relies on.
    m_costRows = new QStandardItemModel(0, 5, this);
    m_costRows->setHorizontalHeaderLabels({QStringLiteral("DATA"), QStringLiteral("DESCRIZIONE"),
                                           QStringLiteral("FORNITORE"), QStringLiteral("IMPORTO"),
                                           QStringLiteral("IVA DETR.")});
    costGrid = grid("costGrid", Place::CostGrid);
    costGrid->setModel(m_costRows);
    for (int column = 0; column < 5; ++column)
        costGrid->setColumnWidth(column, Place::CostWidths[column]);
    caption("COSTI FINO ALLA VENDITA (RIPARAZIONI, CARROZZERIA, GOMME, TRASPORTO, PREPARAZIONE...):", Place::CostGrid);
    costDateBox = picker("costDateBox", Place::CostDate);
    caption("DATA:", Place::CostDate);
    costDescriptionBox = Controls::newTextBox(this, QStringLiteral("costDescriptionBox"), Place::CostDescription, 100);
    caption("DESCRIZIONE:", Place::CostDescription);
    costSupplierBox = Controls::newTextBox(this, QStringLiteral("costSupplierBox"), Place::CostSupplier, 100);
    caption("FORNITORE:", Place::CostSupplier);
    for (QLineEdit* box : {costDescriptionBox, costSupplierBox})
        installUpperCase(box);
    costAmountBox = Controls::newTextBox(this, QStringLiteral("costAmountBox"), Place::CostAmount, 15);
    costAmountBox->setAlignment(Qt::AlignRight);
    installAmountBox(costAmountBox);
    caption("IMPORTO:", Place::CostAmount);
    costVatCheck = new QCheckBox(QStringLiteral("IVA DETRATTA"), this);
    costVatCheck->setObjectName(QStringLiteral("costVatCheck"));
    costVatCheck->setGeometry(Place::CostVat);
    costVatCheck->setFont(Theme::font(8.25));
    costVatCheck->setToolTip(QStringLiteral("L'IVA del costo e' stata detratta: il costo non entra nel margine"));
    QPalette white = costVatCheck->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    costVatCheck->setPalette(white);

    marginLabel = Controls::newLabel(this, QString(), Place::Margin);
    marginLabel->setObjectName(QStringLiteral("marginLabel"));
    marginLabel->setWordWrap(true);
    // The margin line reuses the yellow palette built for the used label.
    marginLabel->setPalette(yellow);

    for (QWidget* box : std::initializer_list<QWidget*>{dateBox, priceBox, documentBox, documentDateBox, costDateBox,
                                                        costDescriptionBox, costSupplierBox, costAmountBox})
        installEnterAsTab(box);

    // All commands share one row at CommandTop; the lefts 10, 220, 420 and 640 fix their order on
    // screen.
    auto command = [this](const char* name, const char* text, int left, int width) {
        return Controls::newButton(this, QString::fromLatin1(name), QString::fromUtf8(text),
                                   QRect(left, Place::CommandTop, width, Place::CommandHeight), Theme::ButtonRed,
                                   Theme::font(9.75));
    };
    saveButton = command("saveButton", "SALVA ACQUISTO", 10, 200);
    addCostButton = command("addCostButton", "AGGIUNGI COSTO", 220, 190);
    deleteCostButton = command("deleteCostButton", "ELIMINA COSTO", 420, 190);
    closeButton = command("closeButton", "FINE", 640, 110);

    // Tab follows the screen: the purchase fields, SALVA ACQUISTO, the cost entry with its
    // buttons, and FINE last; plate and description are left out since they take no focus.
    QWidget* const order[] = {
        dateBox,         kindBox,         sellerBox,    sellerSearchButton, sellerGrid,       priceBox,
        documentBox,     documentDateBox, saveButton,   costGrid,           costDateBox,      costDescriptionBox,
        costSupplierBox, costAmountBox,   costVatCheck, addCostButton,      deleteCostButton, closeButton};
    // Chains each control to the next, so 18 controls give 17 setTabOrder calls.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void PurchaseWindow::ShowVehicle()
{
    // These stay unset when the read fails or no vehicle row is found; an unset registration is
    // what the label reports as unknown.
    Amount km;
    QDate registration;
    const auto error = attempt([&] {
        DbRecordset vehicle;
        OpenVehicle(vehicle, m_db, m_key);
        // A missing vehicle row leaves the boxes as they were, but the purchase is still read by
        // the key.
        if (!vehicle.Eof()) {
            plateBox->setText(TextOf(vehicle.Fields(u"TARGA")));
            descriptionBox->setText(TextOf(vehicle.Fields(u"DESCRIZIONE")));
            km = AmountOf(vehicle.Fields(u"KM").Value());
            // The registration is stored as dd/MM/yyyy text, and any other form gives an invalid
            // date.
            registration = QDate::fromString(TextOf(vehicle.Fields(u"IMMATRICOLAZIONE")), QStringLiteral("dd/MM/yyyy"));
        }
        // If either read throws, a single alert covers both, and m_purchase keeps whatever it held
        // before.
        m_purchase = ReadPurchase(m_db, m_key);
    });
    if (error)
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE L'ACQUISTO DEL VEICOLO: ") + FailureCause(*error) + u'.');
    // Judged against today's date, so the label can change from one day to the next for the same
    // vehicle.
    const std::optional<bool> used = UsedForIntraEuSale(km, registration, Today());
    usedLabel->setText(
        !used ? QStringLiteral("CESSIONE UE: NON SI SA SE E' USATO (MANCA LA DATA DI IMMATRICOLAZIONE)")
        : *used
            ? QStringLiteral("CESSIONE UE: USATO (OLTRE 6.000 KM E OLTRE 6 MESI DALLA PRIMA IMMATRICOLAZIONE)")
            : QStringLiteral("CESSIONE UE: MEZZO NUOVO (NON OLTRE 6.000 KM O NON OLTRE 6 MESI DALL'IMMATRICOLAZIONE)"));
    usedLabel->setToolTip(QStringLiteral("Art. 38 c. 4 D.L. 331/1993, alla data di oggi"));
    // With a stored purchase every field comes from it; without one every field is reset, so
    // nothing shown before survives a reload.
    if (m_purchase) {
        dateBox->setValue(m_purchase->date);
        kindBox->setCurrentIndex(kindBox->findData(PurchaseKindCode(m_purchase->kind)));
        m_seller = m_purchase->seller;
        sellerBox->setText(m_purchase->sellerName);
        priceBox->setText(EuroText(m_purchase->price));
        documentBox->setText(m_purchase->document);
        documentDateBox->setValue(m_purchase->documentDate);
    } else {
        dateBox->setValue(QDate());
        kindBox->setCurrentIndex(0);
        m_seller.clear();
        sellerBox->clear();
        priceBox->clear();
        documentBox->clear();
        documentDateBox->setValue(QDate());
    }
    // The cost date goes back to today on each reload, ready for the next cost.
    costDateBox->setValue(Today());
    ShowCosts();
}

void PurchaseWindow::ShowCosts()
{
    // On failure m_costs keeps its previous list, and the grid is rebuilt from that.
    if (const auto error = attempt([&] { m_costs = ReadCosts(m_db, m_key); }))
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE I COSTI DEL VEICOLO: ") + FailureCause(*error) + u'.');
    // The grid is rebuilt from scratch, so its rows match m_costs one to one.
    m_costRows->removeRows(0, m_costRows->rowCount());
    for (const Cost& cost : std::as_const(m_costs)) {
        QList<QStandardItem*> row{new QStandardItem(dateText(cost.date)), new QStandardItem(cost.description),
                                  new QStandardItem(cost.supplier), new QStandardItem(EuroText(cost.amount)),
                                  new QStandardItem(cost.vatDeducted ? QStringLiteral("SI") : QStringLiteral("NO"))};
        row[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row[4]->setTextAlignment(Qt::AlignCenter);
        m_costRows->appendRow(row);
    }
    ShowMargin();
}

void PurchaseWindow::ShowMargin()
{
    // counted() gives each cost in the form that CountedCosts and MarginOf take; costs with VAT
    // deducted are also summed separately, only for the note.
    QList<VehicleCost> costs;
    Amount deducted;
    for (const Cost& cost : std::as_const(m_costs)) {
        costs << cost.counted();
        if (cost.vatDeducted)
            deducted.units += cost.amount.units;
    }
    // Without a stored purchase the price counts as zero.
    const Amount purchase = m_purchase ? m_purchase->price : Amount{};
    const Amount counted = CountedCosts(costs);
    // A purchase of 5,000 with counted costs of 800 reads as a vehicle cost of 5,800, made of
    // purchase 5,000 plus costs 800.
    QString text = QStringLiteral("COSTO DEL VEICOLO %1 (ACQUISTO %2 + COSTI %3")
                       .arg(euro(Amount{purchase.units + counted.units}), euro(purchase), euro(counted));
    if (deducted.units > 0)
        text += QStringLiteral("; COSTI CON IVA DETRATTA %1 NON CONTATI").arg(euro(deducted));
    text += u')';
    if (!m_purchase)
        text = QStringLiteral("NESSUN ACQUISTO REGISTRATO. ") + text;
    std::optional<VehicleSale> sale;
    // A failed sale read is ignored, and the text then mentions no sale.
    attempt([&] { sale = ReadVehicleSale(m_db, m_key); });
    // A margin-scheme sale shows the margin and the VAT on it, computed from the sale total, the
    // purchase price and the counted costs; any other sale shows its total and taxable amount.
    if (sale && sale->treatment == VatTreatment::Margin) {
        const VehicleMargin margin = MarginOf(sale->total, purchase, costs);
        text += QStringLiteral("\nVENDUTO IL %1 A %2 NEL REGIME DEL MARGINE: MARGINE %3, IVA SUL MARGINE %4")
                    .arg(dateText(sale->date), euro(sale->total), euro(margin.margin), euro(margin.vat));
    } else if (sale) {
        text += QStringLiteral("\nVENDUTO IL %1 A %2 CON IVA 22% (IMPONIBILE %3)")
                    .arg(dateText(sale->date), euro(sale->total), euro(sale->taxable));
    }
    marginLabel->setText(text);
}

void PurchaseWindow::SearchSellers()
{
    DbRecordset found;
    // The seller box's text is what the client search looks for.
    if (const auto error = attempt([&] { OpenBuyerSearch(found, m_db, sellerBox->text()); })) {
        Alert(QStringLiteral("RICERCA NON RIUSCITA: ") + FailureCause(*error) + u'.');
        return;
    }
    m_sellers->fill(found);
    // A single match is chosen at once; several wait for a click on the grid.
    if (m_sellers->rowCount() == 1)
        ChooseSeller(m_sellers->keyAt(0));
}

void PurchaseWindow::ChooseSeller(const QVariant& key)
{
    std::optional<InvoiceBuyer> client;
    // A Null key reads nothing, and a failed or empty read leaves the current seller as it was.
    if (!key.isNull())
        attempt([&] { client = ReadBuyer(m_db, key); });
    if (!client)
        return;
    // The key is kept, the box shows the client's display name, and the client's row is selected
    // when the list holds it.
    m_seller = key;
    sellerBox->setText(client->displayName());
    if (const int row = m_sellers->rowOf(key); row >= 0)
        sellerGrid->selectRow(row);
}

Purchase PurchaseWindow::TypedPurchase(const Amount& price) const
{
    // Starts from the stored purchase, so any field not set below keeps its stored value; every
    // field the window edits is then overwritten.
    Purchase purchase = m_purchase.value_or(Purchase{});
    purchase.vehicle = m_key;
    purchase.date = dateBox->value();
    purchase.seller = m_seller;
    purchase.sellerName = sellerBox->text().trimmed();
    // An unknown code falls back to Private.
    purchase.kind = PurchaseKindOf(kindBox->currentData().toString()).value_or(PurchaseKind::Private);
    purchase.price = price;
    purchase.document = documentBox->text().trimmed();
    purchase.documentDate = documentDateBox->value();
    return purchase;
}

bool PurchaseWindow::HasUnsavedInput() const
{
    // Any text in the cost's description or amount counts as unsaved, whatever the purchase holds.
    if (!costDescriptionBox->text().trimmed().isEmpty() || !costAmountBox->text().trimmed().isEmpty())
        return true;
    const std::optional<Amount> price = AmountOfText(priceBox->text());
    const Purchase typed = TypedPurchase(price.value_or(Amount{}));
    // With no stored purchase, only a date, a seller name, price text or a document make the
    // window unsaved; a kind, a seller key or a document date alone do not.
    if (!m_purchase)
        return typed.date.isValid() || !typed.sellerName.isEmpty() || !priceBox->text().trimmed().isEmpty() ||
               !typed.document.isEmpty();
    const Purchase& stored = *m_purchase;
    // A price that does not parse counts as a change; seller keys are compared as integers, so the
    // same number held in a different QVariant type counts as unchanged.
    return !price || typed.date != stored.date || typed.sellerName != stored.sellerName || typed.kind != stored.kind ||
           typed.price != stored.price || typed.document != stored.document ||
           typed.documentDate != stored.documentDate || typed.seller.toLongLong() != stored.seller.toLongLong();
}

void PurchaseWindow::CloseWindow()
{
    if (HasUnsavedInput()) {
        switch (
            AskSaveChanges(QStringLiteral("L'ACQUISTO O IL COSTO SCRITTI NON SONO STATI SALVATI.\rSALVARLI ORA?"))) {
        case UnsavedChanges::Stay:
            return;
        case UnsavedChanges::Save:
            // AddCost clears the description only when the cost is stored, so text still there
            // means it was refused and the window stays open.
            if (!costDescriptionBox->text().trimmed().isEmpty() || !costAmountBox->text().trimmed().isEmpty()) {
                AddCost();
                if (!costDescriptionBox->text().trimmed().isEmpty())
                    return;
            }
            // Asked again because the cost just stored no longer counts; the purchase is saved
            // only if it still differs, and a failed save keeps the window open.
            if (HasUnsavedInput() && !SavePurchase())
                return;
            break;
        case UnsavedChanges::Discard:
            break;
        }
    }
    // Discard and a window with nothing typed both close with Accepted.
    done(Accepted);
}

bool PurchaseWindow::SavePurchase()
{
    // An empty price counts as no amount, so a purchase is never stored without one.
    const std::optional<Amount> price =
        priceBox->text().trimmed().isEmpty() ? std::optional<Amount>() : AmountOfText(priceBox->text());
    if (!price) {
        Alert(QStringLiteral("L'ACQUISTO NON E' STATO REGISTRATO:\rIL PREZZO PAGATO \"%1\" NON E' UN IMPORTO: scrivere "
                             "il punto tra le migliaia e la virgola prima dei decimali (es. 6.500,00).")
                  .arg(priceBox->text()));
        priceBox->setFocus();
        return false;
    }
    const Purchase purchase = TypedPurchase(*price);
    // Each problem found against today's date becomes one line of the alert.
    if (const QStringList problems = PurchaseProblems(purchase, Today()); !problems.isEmpty()) {
        Alert(QStringLiteral("L'ACQUISTO NON E' STATO REGISTRATO:\r") + problems.join(u'\r'));
        return false;
    }
    QVariant key;
    // ::SavePurchase is the storage function; the key it returns is announced for the ACQUISTI
    // table.
    if (const auto error = attempt([&] { key = ::SavePurchase(m_db, purchase); })) {
        Alert(QStringLiteral("L'ACQUISTO NON E' STATO REGISTRATO: ") + FailureCause(*error) + u'.');
        return false;
    }
    Changes().announce(QStringLiteral("ACQUISTI"), key);
    // The reload shows what was stored, and HasUnsavedInput then compares against it.
    ShowVehicle();
    return true;
}

void PurchaseWindow::AddCost()
{
    // An unreadable amount is refused before anything else is checked.
    const std::optional<Amount> amount = AmountOfText(costAmountBox->text());
    if (!amount) {
        Alert(QStringLiteral("IL COSTO NON E' STATO REGISTRATO:\rL'IMPORTO \"%1\" NON E' UN IMPORTO.")
                  .arg(costAmountBox->text()));
        costAmountBox->setFocus();
        return;
    }
    Cost cost;
    cost.vehicle = m_key;
    cost.date = costDateBox->value();
    cost.description = costDescriptionBox->text().trimmed();
    cost.supplier = costSupplierBox->text().trimmed();
    cost.amount = *amount;
    cost.vatDeducted = costVatCheck->isChecked();
    if (const QStringList problems = CostProblems(cost, Today()); !problems.isEmpty()) {
        Alert(QStringLiteral("IL COSTO NON E' STATO REGISTRATO:\r") + problems.join(u'\r'));
        return;
    }
    QVariant key;
    if (const auto error = attempt([&] { key = SaveCost(m_db, cost); })) {
        Alert(QStringLiteral("IL COSTO NON E' STATO REGISTRATO: ") + FailureCause(*error) + u'.');
        return;
    }
    // After the announcement the entry boxes are cleared and the VAT box unchecked, while the cost
    // date stays for the next cost; the list and the margin are then reread.
    Changes().announce(QStringLiteral("COSTI"), key);
    costDescriptionBox->clear();
    costSupplierBox->clear();
    costAmountBox->clear();
    costVatCheck->setChecked(false);
    ShowCosts();
    costDescriptionBox->setFocus();
}

void PurchaseWindow::DeleteCost()
{
    // The grid's current row indexes m_costs, since ShowCosts appends the costs in that order;
    // with no current row the index is -1.
    const int row = costGrid->currentIndex().row();
    if (row < 0 || row >= m_costs.size()) {
        Alert(QStringLiteral("SCEGLIERE NELL'ELENCO IL COSTO DA ELIMINARE."));
        return;
    }
    const Cost cost = m_costs[row];
    // Only answer 1, the SI button, goes on to the deletion.
    if (AskBox(QStringLiteral("ELIMINO IL COSTO \"%1\" DI € %2?").arg(cost.description, EuroText(cost.amount)),
               QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString()) != 1)
        return;
    if (const auto error = attempt([&] { ::DeleteCost(m_db, cost.key); })) {
        Alert(QStringLiteral("IL COSTO NON E' STATO ELIMINATO: ") + FailureCause(*error) + u'.');
        return;
    }
    // The announcement carries the deleted cost's key, then the list and the margin are reread.
    Changes().announce(QStringLiteral("COSTI"), cost.key);
    ShowCosts();
}
