/*
 * Builds and runs the modal photo window of one stored vehicle. It has eight rows, each with a
 * visible path box, a hidden link box, a browse button and an upload button, plus a status line, a
 * preview and the SALVA and FINE buttons. Open checks the vehicle key before any window is built,
 * and the constructor loads the stored photo rows into the boxes. Browsing or focusing a path box
 * shows that file in the preview, and an upload sends one slot through m_upload, whose progress
 * text lands in the status line. SALVA writes all eight path and link pairs back, and every way of
 * closing shuts the upload's connection first.
 */
#include "gui/photos/PhotoManager.h"

#include "core/photos/PhotoRows.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/vehicles/VehicleSearch.h"
#include "gui/photos/OpenFileDialog.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{850, 370};
constexpr int FirstRowTop = 10;
// Rows are 35 pixels apart from a top of 10, so slot 3 sits at 10 + 2 * 35 = 80.
constexpr int RowStep = 35;
// Number, Path, Browse and Upload are offsets inside a row; the constructor moves each one down to
// its row with translated.
constexpr QRect Number{6, 4, 22, 24};         // in its row
constexpr QRect Path{30, 0, 250, 28};         // in its row
constexpr QRect Browse{284, 0, 72, 28};       // in its row
constexpr QRect Upload{360, 0, 62, 28};       // in its row
constexpr QRect statusLabel{6, 286, 416, 34}; // room for two lines between the rows and the buttons
constexpr QRect saveButton{6, 322, 110, 40};
constexpr QRect closeButton{312, 322, 110, 40};
constexpr QRect previewPicture{428, 10, 415, 345};
} // namespace Place

// The smallest size a status is shown in.
constexpr qreal SmallestStatusSize = 6;

// Shows a status inside the status line: wrapped onto its lines, and in a smaller size when it
// does not fit in the window's own. One that does not fit even then (a very long path) loses
// the middle, and shows whole as the line's tool tip.
void showStatus(QLabel* label, const QString& text)
{
    // Cleared first, so a short status that fits does not keep the tool tip left by an earlier
    // long one.
    label->setToolTip(QString());
    // fitText tries the window's font, shrinking it no lower than SmallestStatusSize; when it
    // succeeds the label already shows the whole text.
    if (Controls::fitText(label, text, label->parentWidget()->font(), SmallestStatusSize))
        return;
    label->setToolTip(text);
    // Elides the middle to a width of three label widths, then narrows by a quarter width on each
    // pass until showsWhole reports a fit; for the 416-pixel label the tries are 1248, 1144, 1040
    // pixels and so on.
    for (int room = label->width() * 3; room > 0 && !Controls::showsWhole(label); room -= label->width() / 4)
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
}

const QString PickTitle = QStringLiteral("Seleziona file...");
// Each extension is listed in both letter cases, and the JPEG entry comes first, so it is the one
// selected when the dialog opens.
const QString PickFilter = QStringLiteral("JPEG (*.jpg *.jpeg *.JPG *.JPEG);;CompuServe GIF (*.gif *.GIF)");

} // namespace

void PhotoManager::Open(QWidget* owner, const QString& plate, const QVariant& vehicleId)
{
    // Without a plate nothing happens at all, not even the alert.
    if (plate.isEmpty())
        return;
    // StoredVehicleId yields the stored vehicle's ID, and nothing when the key is Null or the row
    // has gone from the table.
    const std::optional<qint64> vehicle = StoredVehicleId(Session().Connection, vehicleId);
    if (!vehicle) {
        Alert(QStringLiteral("IL VEICOLO NON E' ANCORA STATO SALVATO.\r"
                             "Salvare il veicolo con \"SALVA\" prima di gestirne le foto."));
        return;
    }
    // The window lives on the stack, and exec blocks until it closes.
    PhotoManager window(*vehicle, owner);
    // Overrides both captions the constructor sets, its fixed one and the one LoadPhotos builds
    // from the vehicle row, so a window opened through Open shows the plate.
    window.setWindowTitle(plate.toUpper());
    window.exec();
}

PhotoManager::PhotoManager(qint64 vehicle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_vehicle(vehicle),
      m_upload([this](const QString& text) {
          // UploadPhoto runs inside the click handler, so each status is repainted at once rather
          // than waiting for the event loop after the upload returns.
          showStatus(statusLabel, text);
          statusLabel->repaint();
      })
{
    setObjectName(QStringLiteral("GetFoto"));
    setWindowTitle(QStringLiteral("GESTIONE FOTO"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);

    // Slots 1 to 8 index the nine-element arrays directly, and element 0 of each stays null.
    for (int slot = 1; slot <= 8; ++slot) {
        const QPoint row(0, Place::FirstRowTop + (slot - 1) * Place::RowStep);
        const auto n = size_t(slot);
        Controls::newLabel(this, QStringLiteral("%1:").arg(slot), Place::Number.translated(row));
        pathBoxes[n] =
            Controls::newTextBox(this, QStringLiteral("txtFile%1").arg(slot), Place::Path.translated(row), 255);
        // The dialog filters the path boxes' events, so moving focus into one previews its file.
        pathBoxes[n]->installEventFilter(this);
        // The link box shares the path box's place but stays hidden; it only carries the link read
        // from storage or returned by an upload.
        linkBoxes[n] = Controls::newTextBox(this, QStringLiteral("Text%1").arg(slot), Place::Path.translated(row));
        linkBoxes[n]->hide();
        browseButtons[n] =
            Controls::newButton(this, QStringLiteral("cmdBrowse(%1)").arg(slot), QStringLiteral("Seleziona"),
                                Place::Browse.translated(row), Theme::Pink, Theme::font(8.25));
        uploadButtons[n] = Controls::newButton(this, QStringLiteral("Command%1").arg(slot), QStringLiteral("UPLOAD"),
                                               Place::Upload.translated(row), Theme::Pink, Theme::font(8.25));
        // slot is captured by value, so each button acts on its own row.
        connect(browseButtons[n], &QPushButton::clicked, this, [this, slot] { PickPhoto(slot); });
        connect(uploadButtons[n], &QPushButton::clicked, this, [this, slot] { Upload(slot); });
    }

    statusLabel = Controls::newLabel(this, QStringLiteral("Pronto"), Place::statusLabel);
    statusLabel->setObjectName(QStringLiteral("LblStatus"));
    statusLabel->setTextFormat(Qt::PlainText); // a server's reply is shown, never interpreted
    statusLabel->setWordWrap(true);
    saveButton = Controls::newButton(this, QStringLiteral("cmdUpload"), QStringLiteral("SALVA"), Place::saveButton,
                                     Theme::ButtonRed, Theme::font(9.75));
    closeButton = Controls::newButton(this, QStringLiteral("Command9"), QStringLiteral("FINE"), Place::closeButton,
                                      Theme::ButtonRed, Theme::font(9.75));
    connect(saveButton, &QPushButton::clicked, this, &PhotoManager::SavePhotos);
    // FINE closes through done, like Escape and the title bar, so the upload's connection is
    // closed.
    connect(closeButton, &QPushButton::clicked, this, [this] { done(Rejected); });

    previewPicture = new QLabel(this);
    previewPicture->setObjectName(QStringLiteral("Image1"));
    previewPicture->setGeometry(Place::previewPicture);
    previewPicture->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Any picture is stretched to fill the fixed preview box, whatever its proportions.
    previewPicture->setScaledContents(true);

    // If the read fails, the boxes stay empty and the window still opens.
    LoadPhotos();
    Theme::centreOnScreen(this);
}

void PhotoManager::done(int result)
{
    // Closed before QDialog::done ends exec, so no upload connection outlives the window.
    m_upload.Close();
    QDialog::done(result);
}

bool PhotoManager::eventFilter(QObject* watched, QEvent* event)
{
    // Hidden link boxes never take focus, so only path boxes reach the preview; the base class
    // still gets the event, so the box keeps its normal focus handling.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            ShowPreview(box->text());
    return QDialog::eventFilter(watched, event);
}

void PhotoManager::LoadPhotos()
{
    const SessionState& s = Session();
    // A failure here is ignored and only leaves the constructor's caption in place.
    attempt([&] {
        DbRecordset vehicle;
        OpenVehicle(vehicle, s.Connection, m_vehicle);
        setWindowTitle(QStringLiteral("VEICOLO: ") + TextOf(vehicle.Fields(u"TARGA")) + u' ' +
                       TextOf(vehicle.Fields(u"DESCRIZIONE")));
    });
    // The first browse starts in the session's archive folder.
    BrowseFolder = s.ArchivePath;
    PhotoSlots photos;
    // ::LoadPhotos is the storage function, not this member; on failure the boxes stay empty.
    if (const auto error = attempt([&] { photos = ::LoadPhotos(s.Connection, m_vehicle); })) {
        Alert(QStringLiteral("LE FOTO DEL VEICOLO NON SONO STATE LETTE: %1.").arg(FailureCause(*error)));
        return;
    }
    for (size_t n = 1; n <= 8; ++n) {
        // Slot n shows element n - 1 of the zero-based PhotoSlots.
        pathBoxes[n]->setText(photos[n - 1].path);
        linkBoxes[n]->setText(photos[n - 1].link);
    }
}

void PhotoManager::ShowPreview(const QString& path)
{
    if (path.isEmpty()) {
        previewPicture->clear();
        return;
    }
    QPixmap picture;
    if (picture.load(path)) // a file that is no picture leaves the preview as it was
        previewPicture->setPixmap(picture);
}

void PhotoManager::PickPhoto(int slot)
{
    // A cancelled dialog returns an empty path, which empties the slot's box and clears the
    // preview.
    const QString path = Seam<OpenFileDialog>::current().GetOpenFileName(this, PickTitle, BrowseFolder, PickFilter);
    pathBoxes[size_t(slot)]->setText(path);
    ShowPreview(path);
    // BrowseFolder follows the file just chosen, so the next browse opens there.
    BrowseFolder = FolderOf(path, Session().ArchivePath);
}

void PhotoManager::Upload(int slot)
{
    const QString path = pathBoxes[size_t(slot)]->text();
    if (path.isEmpty())
        return;
    // What the showcase cannot show is not sent: the content decides, not the name.
    if (QFileInfo(path).isFile()) {
        // Only an existing file gets the content test; any other path goes to UploadPhoto as it
        // is.
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        if (!reader.canRead()) {
            showStatus(statusLabel, QStringLiteral("Il file non e' un'immagine: ") + path);
            return;
        }
    }
    // Only a Sent outcome replaces the slot's link, so a failed upload keeps the link the slot
    // had.
    const UploadResult result = m_upload.UploadPhoto(m_vehicle, path, slot);
    if (result.outcome == UploadOutcome::Sent)
        linkBoxes[size_t(slot)]->setText(result.link);
}

void PhotoManager::SavePhotos()
{
    const SessionState& s = Session();
    // Checked again because the vehicle may have left the table while the window was open.
    if (!StoredVehicleId(s.Connection, m_vehicle)) {
        Alert(QStringLiteral("LE FOTO NON SONO STATE SALVATE: IL VEICOLO NON E' PIU' IN ARCHIVIO."));
        return;
    }
    PhotoSlots photos;
    // All eight slots are gathered, empty ones included, pairing each visible path with its hidden
    // link.
    for (size_t n = 1; n <= 8; ++n)
        photos[n - 1] = {pathBoxes[n]->text(), linkBoxes[n]->text()};
    // On failure nothing in the window is cleared, so SALVA can simply be pressed again.
    if (const auto error = attempt([&] { ::SavePhotos(s.Connection, m_vehicle, photos); }))
        Alert(QStringLiteral("LE FOTO NON SONO STATE SALVATE: %1.\rLe foto in archivio sono rimaste come prima; "
                             "quelle inserite sono ancora nella finestra.")
                  .arg(FailureCause(*error)));
}
