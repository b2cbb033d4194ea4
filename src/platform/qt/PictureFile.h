#pragma once
// Reading a picture file (the header picture "header.bmp") into memory.

#include "platform/DrawSurface.h"

#include <memory>
#include <string>

// The picture at its own size, or nullptr when the file is missing or not a picture.
std::unique_ptr<Picture> LoadPictureFile(const std::string& path);
