#include "on_demand_module.h"

#include <QCoreApplication>
#include <QLibrary>

#include <map>
#include <memory>
#include <mutex>

namespace OnDemandModule {

namespace {

QString &Folder()
{
    static QString folder;
    return folder;
}

// Loaded modules by name; never unloaded.
std::map<QString, std::unique_ptr<QLibrary>> &Loaded()
{
    static std::map<QString, std::unique_ptr<QLibrary>> loaded;
    return loaded;
}

} // namespace

void SetFolder(const QString &folder)
{
    Folder() = folder;
}

QFunctionPointer Resolve(const QString &name, const char *symbol, QString *error)
{
    // The sound engine and the CD drive each load from a thread of their own.
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    auto &loaded = Loaded();
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        const QString folder =
            Folder().isEmpty() ? QCoreApplication::applicationDirPath() : Folder();
        // An absolute file name: the loader never searches other folders.
        auto library = std::make_unique<QLibrary>(folder + u'/' + name + QStringLiteral(".so"));
        library->setLoadHints(QLibrary::PreventUnloadHint);
        if (!library->load()) {
            *error = library->errorString();
            return nullptr;
        }
        found = loaded.emplace(name, std::move(library)).first;
    }
    const QFunctionPointer function = found->second->resolve(symbol);
    if (!function)
        *error = found->second->errorString();
    return function;
}

} // namespace OnDemandModule
