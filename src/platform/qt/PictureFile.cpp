/*
 * Loads an image file through QImage and copies its pixels into a Picture that owns them.
 */
#include "platform/qt/PictureFile.h"

#include "platform/qt/QtSurface.h"
#include "platform/qt/QtText.h"

#include <QImage>
#include <cstring>

std::unique_ptr<Picture> LoadPictureFile(const std::string& path) {
    QImage image;
    if (path.empty() || !image.load(PathToQt(path)))
        return nullptr;
    // ARGB32 gives one 32-bit value per pixel, whatever the file held, so a row copied below is
    // width * 4 bytes: 400 for 100 pixels.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return nullptr;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width()) *
                                      static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()),
                    image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
    return std::make_unique<Picture>(image.width(), image.height(), std::move(pixels));
}
