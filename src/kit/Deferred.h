#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Something costly to build (a window, a group of controls) made when first asked for rather than at start-up.
// What has to follow its building (connections, lists filled, layout) is given as hooks; they run once, in the
// order given, right after it is made, or at once when it already exists.
template <class T>
class Deferred
{
public:
    using Make = std::function<std::unique_ptr<T>()>;
    using Hook = std::function<void(T&)>;

    Deferred() = default;
    explicit Deferred(Make make) : m_make(std::move(make)) {}
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;

    void setMake(Make make) { m_make = std::move(make); }

    // Builds it on the first call.
    T& get()
    {
        if (!m_made) {
            m_made = m_make();
            for (const Hook& hook : std::exchange(m_hooks, {}))
                hook(*m_made);
        }
        return *m_made;
    }
    T& operator*() { return get(); }
    T* operator->() { return &get(); }

    // Null until it is built; never builds it.
    T* built() const { return m_made.get(); }

    void whenBuilt(Hook hook)
    {
        if (m_made)
            hook(*m_made);
        else
            m_hooks.push_back(std::move(hook));
    }

    // Destroys it first, for owners that must let it go before their other members.
    void reset() { m_made.reset(); }

private:
    Make m_make;
    std::vector<Hook> m_hooks;
    std::unique_ptr<T> m_made;
};
