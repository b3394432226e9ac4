#pragma once

#include <QList>
#include <QtGlobal>
#include <functional>
#include <utility>

namespace quillory {

// The instance a static facade forwards to. Its owner (the app context)
// hands it in for as long as it lives, as a getter so that the instance is
// still made on first use; the newest owner alive wins, as with the contexts
// a test nests. The facade's file holds the one slot; nothing here knows the
// owner.
template <class T>
class Served {
public:
    using Getter = std::function<T &()>;

    void serve(const void *owner, Getter get) { _servers.append({owner, std::move(get)}); }
    void stop(const void *owner) {
        _servers.removeIf([owner](const std::pair<const void *, Getter> &s) { return s.first == owner; });
    }
    bool served() const { return !_servers.isEmpty(); }
    // Reaching a facade with nobody serving it is a programming error: a
    // service made here would stand beside the owner's.
    T &get(const char *facade) const {
        if (_servers.isEmpty())
            qFatal("%s: no app context is alive; the root view (or the test) must make one first", facade);
        return _servers.last().second();
    }
    T *find() const { return _servers.isEmpty() ? nullptr : &_servers.last().second(); }

private:
    QList<std::pair<const void *, Getter>> _servers;
};

}  // namespace quillory
