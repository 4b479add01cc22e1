#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>
#include <utility>

namespace lmx {

// The picture of one cell as the sheet needs it: decoded so that the whole picture fits a
// square of `side` device pixels (never at full size when that suffices).
struct SheetPictureRequest
{
    SheetPictureRequest(QString storedPath = {}, int pictureSide = 0, QString setFile = {})
        : path(std::move(storedPath)), side(pictureSide), setFilePath(std::move(setFile))
    {}
    QString path; // field 13 as stored
    int side = 0;
    QString setFilePath; // the second place for a relative path
    bool operator==(const SheetPictureRequest&) const = default;
};

struct SheetPicture
{
    QImage image;   // null when the file cannot be decoded
    QSize fullSize; // the picture's own upright size: the crop and fit rules work on it
    bool ok() const { return !image.isNull() && !fullSize.isEmpty(); }
    qint64 bytes() const { return image.sizeInBytes(); }
};

// Decodes one cell's picture, its path resolved as every reader of field 13 resolves it.
SheetPicture decodeSheetPicture(const SheetPictureRequest& request);

// Where the page routine gets its pictures from, in the order of its cells.
class SheetPictures
{
public:
    virtual ~SheetPictures() = default;
    virtual SheetPicture take(const SheetPictureRequest& request) = 0;
};

// Decodes each picture when it is asked for.
class DirectSheetPictures : public SheetPictures
{
public:
    SheetPicture take(const SheetPictureRequest& request) override
    {
        return decodeSheetPicture(request);
    }
};

// Decodes the pictures of a known sequence of cells ahead, in parallel, while at most
// `budgetBytes` of decoded pictures wait to be drawn. A request that is not the next of the
// sequence is decoded on the spot, so a caller that strays still gets its pictures.
class PrefetchingSheetPictures : public SheetPictures
{
public:
    static constexpr qint64 kDefaultBudgetBytes = 96LL << 20;

    explicit PrefetchingSheetPictures(QList<SheetPictureRequest> sequence,
                                      qint64 budgetBytes = kDefaultBudgetBytes, int threads = 0);
    ~PrefetchingSheetPictures() override;

    SheetPicture take(const SheetPictureRequest& request) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace lmx
