#pragma once
// Picture file bytes to grey levels, through the icon layer's readers.

#include <cstdint>
#include <span>

#include "icons/check.h"
#include "saver/picture.h"

// Decodes `bytes` into `grey`, `width` and `height` of `picture` (colours
// by their luminance, see-through parts over white). Refusals: the reader's
// message, MessageTooLarge, MessageNoMemory. A refusal leaves `picture`'s
// pixels as they were.
icons::Check DecodePicture(std::span<const uint8_t> bytes, SaverPicture& picture);
