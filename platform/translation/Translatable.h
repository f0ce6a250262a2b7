#pragma once

// Marks a text of a table for lupdate; it is translated where it is shown, with Translate.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, source) source
#endif
