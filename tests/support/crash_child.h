#pragma once
// Killing a writer in the middle of its writes: the test binary runs itself
// as a child with one test selected (a writer that prints "\nwriting\n" once it
// has started and then writes for ever), lets it write a little longer and
// kills it with SIGKILL. Test failures are reported through GoogleTest; the
// caller stops when HasFatalFailure().

#include <QRandomGenerator>
#include <QString>

namespace CrashChild {

// variable: the environment variable that tells the child its folder.
void KillWhileWriting(const char *variable, const QString &folder, const QString &gtestFilter,
                      QRandomGenerator &random);

} // namespace CrashChild
