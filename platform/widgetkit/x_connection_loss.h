// Keeps the loss of the plug-in's X connection (the server exits, the
// network goes) from ending the host's process. Xlib's answer to a broken
// connection is to end the process, whichever connection broke: right for an
// application, wrong for a plug-in whose editor window is all it shows.
//
// While a connection is guarded, the process's Xlib I/O error handler is one
// that marks that connection lost and returns, and the connection's exit
// handler returns instead of ending the process, so Xlib only marks it dead
// (its later requests are dropped, its replies empty). Errors of any other
// connection (the host's own) go on to the handler that was there before.
// Any thread may meet the error; the guard only sets a flag. Since a handler
// installed after ours may call ours for as long as the process runs, the
// library holding it is never unmapped once it has guarded a connection.
#pragma once

namespace ostinar {

// `display` is an Xlib Display*; guarding it again does nothing. Nothing
// without Xlib; without Xlib's exit handler (before its version 1.7) the
// loss still ends the process.
void guardXConnection(void* display);
// The connection was closed: the handler before ours comes back (unless
// another took its place since) and the loss is forgotten.
void releaseXConnection();
// Whether the guarded connection broke.
bool isXConnectionLost();

}  // namespace ostinar
