// Multi-listener callbacks: a button's click, a service's "ad closed", a store's
// "value changed". Listeners are added and removed by id.
//
// Usage:
//   rw::Callback<int> onCoinsChanged;
//   rw::ListenerId id = onCoinsChanged.AddListener([](int coins) { ... });
//   onCoinsChanged.Invoke(120);
//   onCoinsChanged.RemoveListener(id);
//
// Contract:
//   - Invoke calls the listeners in the order they were added, each with the same
//     arguments.
//   - A listener may add or remove listeners (itself, others, or all) while Invoke
//     runs: a removed listener not yet called in that Invoke is skipped; a listener
//     added during it is first called by the next Invoke. Removed listeners are
//     destroyed once the outermost Invoke has returned, never while they run.
//   - Invoke may be re-entered from a listener; the inner Invoke follows the same rules.
//   - Invoke allocates nothing unless a listener adds one during it.
//   - Ids are never 0 (kNoListener) and never reused by the same Callback. Adding an
//     empty function logs a warning and returns kNoListener.
//   - Copying copies the current listeners and their ids. Do not move, assign to or
//     destroy a Callback from inside its own Invoke. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace rw {

using ListenerId = std::uint64_t;
inline constexpr ListenerId kNoListener = 0;

template <typename... Args>
class Callback {
public:
    using Function = std::function<void(Args...)>;

    Callback() = default;
    Callback(const Callback& other) { CopyFrom(other); }
    Callback& operator=(const Callback& other) {
        if (this != &other) {
            m_entries.clear();
            m_live = 0;
            CopyFrom(other);
        }
        return *this;
    }
    Callback(Callback&&) noexcept = default;
    Callback& operator=(Callback&&) noexcept = default;

    ListenerId AddListener(Function listener) {
        if (!listener) {
            Log::Warning("Callback::AddListener: the listener is empty; pass a callable");
            return kNoListener;
        }
        const ListenerId id = m_nextId++;
        // Entries live on the heap so a listener that adds others while it runs is not
        // moved out from under itself when the list grows.
        m_entries.push_back(std::make_unique<Entry>(Entry{id, std::move(listener)}));
        ++m_live;
        return id;
    }

    // False if id is not (or no longer) a listener here.
    bool RemoveListener(ListenerId id) {
        if (id == kNoListener) return false;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            Entry& e = *m_entries[i];
            if (e.id != id) continue;
            if (e.removed) return false;
            --m_live;
            if (m_depth > 0) {
                e.removed = true; // may be running right now; destroyed after Invoke
                m_needsCompact = true;
            } else {
                m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return true;
        }
        return false;
    }

    void RemoveAllListeners() {
        m_live = 0;
        if (m_depth > 0) {
            for (auto& e : m_entries) e->removed = true;
            m_needsCompact = true;
        } else {
            m_entries.clear();
        }
    }

    void Invoke(const Args&... args) {
        // Only the listeners present now are called: later additions sit beyond count.
        const std::size_t count = m_entries.size();
        ++m_depth;
        struct DepthGuard {
            Callback* self;
            ~DepthGuard() {
                if (--self->m_depth == 0 && self->m_needsCompact) self->Compact();
            }
        } guard{this};
        for (std::size_t i = 0; i < count; ++i) {
            Entry& e = *m_entries[i];
            if (!e.removed) e.function(args...);
        }
    }

    bool HasListeners() const { return m_live > 0; }
    std::size_t ListenerCount() const { return m_live; }

private:
    struct Entry {
        ListenerId id;
        Function function;
        bool removed = false;
    };

    void CopyFrom(const Callback& other) {
        for (const auto& e : other.m_entries) {
            if (!e->removed) m_entries.push_back(std::make_unique<Entry>(Entry{e->id, e->function}));
        }
        m_live = other.m_live;
        m_nextId = other.m_nextId;
    }

    void Compact() {
        m_needsCompact = false;
        std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) { return e->removed; });
    }

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::size_t m_live = 0;
    ListenerId m_nextId = 1;
    int m_depth = 0;
    bool m_needsCompact = false;
};

} // namespace rw
