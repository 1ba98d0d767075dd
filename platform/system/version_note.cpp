// The version note of a binary our build makes: linked into a program or
// plug-in library, it stamps the project's version into it, where
// fileVersion reads it back. The numbers come from the build as
// OSTINAR_VERSION_MAJOR, _MINOR, _BUILD and _REVISION.

#include "platform/system/file_version.h"

#define OSTINAR_NOTE_TEXT(x) #x
#define OSTINAR_NOTE_NUMBER(x) OSTINAR_NOTE_TEXT(x)
#define OSTINAR_NOTE_OWNER "Corvane"

static_assert(ostinar::kVersionNoteOwner == OSTINAR_NOTE_OWNER);
static_assert(sizeof(OSTINAR_NOTE_OWNER) == 8 && ostinar::kVersionNoteType == 1);
static_assert(OSTINAR_VERSION_MAJOR <= 0xFFFF && OSTINAR_VERSION_MINOR <= 0xFFFF &&
              OSTINAR_VERSION_BUILD <= 0xFFFF && OSTINAR_VERSION_REVISION <= 0xFFFF);

// An allocated note section: the linker gathers it into the note segment the
// reader walks. Name size 8 (the owner and its zero), description size 8,
// type 1, then the owner and the four 16-bit parts.
// clang-format off
asm(".pushsection .note.corvane.version, \"a\", %note\n"
    ".balign 4\n"
    ".long 8, 8, 1\n"
    ".asciz \"" OSTINAR_NOTE_OWNER "\"\n"
    ".short " OSTINAR_NOTE_NUMBER(OSTINAR_VERSION_MAJOR) ", "
              OSTINAR_NOTE_NUMBER(OSTINAR_VERSION_MINOR) ", "
              OSTINAR_NOTE_NUMBER(OSTINAR_VERSION_BUILD) ", "
              OSTINAR_NOTE_NUMBER(OSTINAR_VERSION_REVISION) "\n"
    ".popsection\n");
// clang-format on
