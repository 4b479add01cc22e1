#pragma once

#include "imaging/DecodedImage.h"
#include "imaging/FileFacts.h"

#include <QWidget>

class QLabel;

namespace lmx {

class PreviewLoader;

// The preview square of the editing dialogs: white, side x side pixels, the picture fitted
// into it. Pictures are decoded on a worker thread at the square's size in device pixels;
// until one arrives the square stays white, and a picture that fails shows the no-image
// picture (control 1047) instead.
class PreviewSquare : public QWidget
{
    Q_OBJECT

public:
    PreviewSquare(int side, QWidget* parent);
    ~PreviewSquare() override;

    // Starts decoding field 13 as stored (resolved now, as every reader resolves it, with the
    // set file's folder as the second place for a relative path). A load still running is
    // given up.
    void load(const QString& storedPath, const QString& setFilePath = {});
    bool isLoading() const;
    bool isNoImageShown() const;
    void hideNoImage();
    const DecodedImage& image() const { return m_image; }
    // Where the picture is drawn, in the square's coordinates; empty when nothing is.
    QRect pictureRect() const;

Q_SIGNALS:
    // The decode of the last load() ended; the texts are those of the edit dialog's fact boxes.
    void loaded(bool ok, const lmx::FileFactTexts& facts);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_side;
    DecodedImage m_image;
    QLabel* m_noImage;
    PreviewLoader* m_loader;
};

} // namespace lmx
