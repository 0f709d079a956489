#pragma once

#include "core/photos/PhotoUpload.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

// The photo manager of one vehicle, named by its ID_CNT: eight photos, each with the path of a
// picture file and the link of its uploaded copy, a preview, the upload of a slot and "SALVA",
// which stores the filled photos as the vehicle's FOTO rows. Arrays are indexed by slot
// number, 1 to 8.
class PhotoManager final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhotoManager)

public:
    // The command "GESTIONE FOTO" of the vehicle form: with a plate, the window for the
    // vehicle whose ID_CNT is vehicleId, captioned with the plate in upper case and shown
    // modal. A vehicle not stored (a Null key, or one gone from the table) has no photos: the
    // user is told so and no window opens.
    static void Open(QWidget* owner, const QString& plate, const QVariant& vehicleId);

    explicit PhotoManager(qint64 vehicle, QWidget* parent = nullptr);

    std::array<QLineEdit*, 9> pathBoxes{};       // txtFile1 to txtFile8
    std::array<QLineEdit*, 9> linkBoxes{};       // Text1 to Text8, hidden
    std::array<QPushButton*, 9> browseButtons{}; // cmdBrowse(1) to cmdBrowse(8)
    std::array<QPushButton*, 9> uploadButtons{}; // Command1 to Command8
    QLabel* statusLabel;                         // LblStatus
    QPushButton* saveButton;                     // cmdUpload
    QPushButton* closeButton;                    // Command9
    QLabel* previewPicture;                      // Image1

    QString BrowseFolder;

    // Every way of closing the window closes an upload's connection first.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadPhotos();
    void ShowPreview(const QString& path);
    void PickPhoto(int slot);
    void Upload(int slot);
    void SavePhotos();

    const qint64 m_vehicle;
    PhotoUpload m_upload;
};
