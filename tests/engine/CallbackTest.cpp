// Multi-listener callbacks: adding and removing, and every way a listener can change the
// list while it is being invoked. Also checks that a plain Invoke allocates nothing,
// which needs the counting operator new below (it counts only while armed).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Log.h"

// The replacement pairs malloc with free on purpose; GCC cannot see that across the
// replaced operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
thread_local bool t_countAllocations = false;
} // namespace

namespace {
void* CountedAlloc(std::size_t size) noexcept {
    if (t_countAllocations) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

// The whole unaligned family, so every new meets its own delete (sanitizers check).
void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace rw {
namespace {

class AllocationCounter {
public:
    AllocationCounter() {
        g_allocations = 0;
        t_countAllocations = true;
    }
    ~AllocationCounter() { t_countAllocations = false; }
    long Count() const { return g_allocations.load(); }
};

// Records calls by name; listeners are added through it so tests read as a script.
struct Recorder {
    Callback<int> callback;
    std::vector<std::string> calls;

    ListenerId Add(const std::string& name, std::function<void()> also = {}) {
        return callback.AddListener([this, name, also](int) {
            calls.push_back(name);
            if (also) also();
        });
    }
    std::vector<std::string> Run() {
        calls.clear();
        callback.Invoke(0);
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST(Callback, AddRemoveAndInvokeInOrder) {
    Callback<int, const std::string&> cb;
    EXPECT_FALSE(cb.HasListeners());
    std::string got;
    const ListenerId a = cb.AddListener([&](int n, const std::string& s) { got += "a" + std::to_string(n) + s; });
    const ListenerId b = cb.AddListener([&](int n, const std::string& s) { got += "b" + std::to_string(n) + s; });
    EXPECT_NE(a, kNoListener);
    EXPECT_NE(a, b);
    EXPECT_TRUE(cb.HasListeners());
    EXPECT_EQ(cb.ListenerCount(), 2u);

    cb.Invoke(3, "!");
    EXPECT_EQ(got, "a3!b3!");

    EXPECT_TRUE(cb.RemoveListener(a));
    EXPECT_FALSE(cb.RemoveListener(a)); // already gone
    EXPECT_FALSE(cb.RemoveListener(kNoListener));
    EXPECT_FALSE(cb.RemoveListener(b + 100));
    EXPECT_EQ(cb.ListenerCount(), 1u);
    got.clear();
    cb.Invoke(1, "");
    EXPECT_EQ(got, "b1");

    // Ids are not reused: a new listener never answers to a removed one's id.
    const ListenerId c = cb.AddListener([](int, const std::string&) {});
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);

    cb.RemoveAllListeners();
    EXPECT_FALSE(cb.HasListeners());
    EXPECT_EQ(cb.ListenerCount(), 0u);
    got.clear();
    cb.Invoke(1, "x");
    EXPECT_EQ(got, "");

    MemoryLogSink sink;
    EXPECT_EQ(cb.AddListener({}), kNoListener);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "empty"));
    EXPECT_FALSE(cb.HasListeners());
}

TEST(Callback, ListenerRemovesDuringInvoke) {
    {   // itself
        Recorder r;
        ListenerId a = 0;
        a = r.Add("a", [&] { EXPECT_TRUE(r.callback.RemoveListener(a)); });
        r.Add("b");
        EXPECT_EQ(r.Run(), (Calls{"a", "b"}));
        EXPECT_EQ(r.callback.ListenerCount(), 1u);
        EXPECT_EQ(r.Run(), (Calls{"b"}));
    }
    {   // a later one: skipped at once
        Recorder r;
        ListenerId c = 0;
        r.Add("a", [&] { r.callback.RemoveListener(c); });
        r.Add("b");
        c = r.Add("c");
        EXPECT_EQ(r.Run(), (Calls{"a", "b"}));
        EXPECT_EQ(r.Run(), (Calls{"a", "b"}));
    }
    {   // an earlier one, already called
        Recorder r;
        const ListenerId a = r.Add("a");
        r.Add("b", [&] { r.callback.RemoveListener(a); });
        r.Add("c");
        EXPECT_EQ(r.Run(), (Calls{"a", "b", "c"}));
        EXPECT_EQ(r.Run(), (Calls{"b", "c"}));
    }
    {   // all of them, from the middle
        Recorder r;
        r.Add("a");
        r.Add("b", [&] {
            r.callback.RemoveAllListeners();
            EXPECT_FALSE(r.callback.HasListeners());
        });
        r.Add("c");
        EXPECT_EQ(r.Run(), (Calls{"a", "b"}));
        EXPECT_EQ(r.callback.ListenerCount(), 0u);
        EXPECT_EQ(r.Run(), Calls{});
    }
}

TEST(Callback, ListenerAddsDuringInvoke) {
    {   // an added listener waits for the next Invoke
        Recorder r;
        bool added = false;
        r.Add("a", [&] {
            if (!added) r.Add("d");
            added = true;
        });
        r.Add("b");
        EXPECT_EQ(r.Run(), (Calls{"a", "b"}));
        EXPECT_EQ(r.callback.ListenerCount(), 3u);
        EXPECT_EQ(r.Run(), (Calls{"a", "b", "d"}));
    }
    {   // remove all, then add: the newcomer is not called now but is kept
        Recorder r;
        bool once = false;
        r.Add("a", [&] {
            if (once) return;
            once = true;
            r.callback.RemoveAllListeners();
            r.Add("n");
        });
        r.Add("b");
        EXPECT_EQ(r.Run(), (Calls{"a"}));
        EXPECT_EQ(r.callback.ListenerCount(), 1u);
        EXPECT_EQ(r.Run(), (Calls{"n"}));
    }
    {   // many additions force the list to grow under the running listener
        Recorder r;
        int runs = 0;
        r.Add("a", [&] {
            if (runs++ == 0) {
                for (int i = 0; i < 100; ++i) r.Add("x");
            }
        });
        EXPECT_EQ(r.Run(), (Calls{"a"}));
        EXPECT_EQ(r.Run().size(), 101u);
    }
}

TEST(Callback, RemovedListenerLivesUntilInvokeReturns) {
    struct Probe {
        explicit Probe(bool* flag) : destroyed(flag) {}
        ~Probe() { *destroyed = true; }
        bool* destroyed;
    };
    bool destroyed = false;
    bool aliveWhileRunning = false;
    Callback<> cb;
    ListenerId self = 0;
    auto probe = std::make_shared<Probe>(&destroyed);
    self = cb.AddListener([&, probe] {
        cb.RemoveListener(self);
        aliveWhileRunning = !destroyed && probe->destroyed == &destroyed;
    });
    probe.reset(); // the listener holds the only reference now
    cb.Invoke();
    EXPECT_TRUE(aliveWhileRunning);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(cb.HasListeners());
}

TEST(Callback, ReentrantInvoke) {
    // a invokes again once; b removes itself in the inner Invoke, so the outer one,
    // which has not reached b yet, must skip it.
    Recorder r;
    ListenerId b = 0;
    int depth = 0;
    r.Add("a", [&] {
        if (depth++ == 0) r.callback.Invoke(1);
    });
    b = r.Add("b", [&] { r.callback.RemoveListener(b); });
    r.Add("c");
    EXPECT_EQ(r.Run(), (Calls{"a", "a", "b", "c", "c"}));
    EXPECT_EQ(r.callback.ListenerCount(), 2u);
}

TEST(Callback, InvokeAllocatesNothing) {
    Callback<int, const std::string&> cb;
    long total = 0;
    // Captures large enough that std::function stores them on the heap (at AddListener).
    struct Big {
        long pad[16] = {};
    };
    for (int i = 0; i < 4; ++i) {
        cb.AddListener([&total, big = Big{}](int n, const std::string& s) {
            total += n + static_cast<long>(s.size()) + big.pad[0];
        });
    }
    const std::string text = "a string longer than the small-string buffer";
    long during = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 100; ++i) cb.Invoke(i, text);
        during = counter.Count();
    }
    EXPECT_EQ(during, 0);
    EXPECT_GT(total, 0);

    // The counter itself works.
    long seen = 0;
    {
        AllocationCounter counter;
        auto p = std::make_unique<int>(1);
        seen = counter.Count();
    }
    EXPECT_EQ(seen, 1);
}

TEST(Callback, CopyHasItsOwnListeners) {
    Recorder r;
    const ListenerId a = r.Add("a");
    r.Add("b");
    Callback<int> copy = r.callback;
    EXPECT_EQ(copy.ListenerCount(), 2u);
    EXPECT_TRUE(copy.RemoveListener(a)); // same ids in the copy
    EXPECT_EQ(r.callback.ListenerCount(), 2u);
    EXPECT_EQ(r.Run(), (Calls{"a", "b"}));
    copy.Invoke(0);
    EXPECT_EQ(r.calls, (Calls{"a", "b", "b"}));
}

} // namespace
} // namespace rw
