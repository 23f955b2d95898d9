#pragma once
// The file types of New Set's file dialog: the three it was designed with,
// then one for each kind of picture that New Set converts into a screen and
// that this computer's picture readers can read (WebP and TIFF only with
// Qt's extra image formats), so that such pictures are listed without typing.

#include <QString>

namespace vistrel {

// The dialog's filter: "Description|*.a;*.b|...".
QString newSetFileTypes();

}  // namespace vistrel
