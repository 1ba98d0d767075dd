#pragma once

// Result codes of the preset library's file operations. Success is 0 (or a
// count where an operation says so); every failure is negative, and the same
// number always means the same kind of failure across the file layer, the
// record streams of the bank files and the tree cache.

namespace ostinar {

enum FileResult : int {
    kFileOk = 0,
    kFileCannotOpen = -1,         // a file cannot be opened, or a required argument is missing
    kRecordShort = -2,            // a record read came up short
    kRecordWriteFailed = -3,      // a record write failed
    kRecordCountOutOfRange = -5,  // a count in a record file is out of range
    kRecordTooLong = -6,          // record data longer than 512 bytes
    kFileNotOpen = -8,            // the file object holds no open file
    kNoInputOrBuffer = -14,       // no input stream, or a required buffer is null
    kCloseWithoutStream = -20,    // close without an open stream
    kFileOpFailed = -21,          // an operation failed, the object is not open, or a dialog was cancelled
    kEndOfInput = -27,            // fewer bytes than asked, or the end of the input
    kOutputFailed = -29,          // the output stream failed
};

}  // namespace ostinar
