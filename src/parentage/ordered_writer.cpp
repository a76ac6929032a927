#include "parentage/ordered_writer.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

#include "parentage/stop_request.h"

namespace morvanti {

void UnitProgress::write_early() { writer_.write_early(*this); }

OrderedWriter::OrderedWriter(OrderedUnits& units, const OrderedRunSettings& settings)
    : units_(units), settings_(settings), unit_count_(units.unit_count()) {}

void OrderedWriter::run() {
    if (unit_count_ == 0) return;
    const std::size_t wanted =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(settings_.threads, 1)), 1, unit_count_);
    // All buffers are made here, before any thread starts, so that a thread
    // that cannot have them is simply not started.
    units_.prepare_thread(0);
    std::size_t prepared = 1;
    try {
        for (; prepared < wanted; ++prepared) units_.prepare_thread(prepared);
    } catch (const std::bad_alloc&) {
    }
    // Slots for the threads that have their buffers: every slot keeps the
    // room its largest unit took, so slots for threads that cannot run would
    // only hold memory that the running ones need.
    slots_.resize(2 * prepared);
    returned_.reserve(slots_.size());
    units_.prepare_slots(slots_.size());
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(prepared - 1);
    } catch (const std::bad_alloc&) {
    }
    active_ = 1;
    std::size_t started = 1;
    for (; started < prepared && helpers.size() < helpers.capacity(); ++started) {
        {
            const std::lock_guard lock(mutex_);
            ++active_;
        }
        // Threads claim the units as they go, so a thread that cannot be
        // started (no memory for its stack) only makes the run take longer.
        try {
            if (settings_.failure == InjectedFailure::thread_start && started == settings_.failing_unit)
                throw std::bad_alloc();
            helpers.emplace_back([this, started] { work(started); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        if (helpers.size() < started) {
            const std::lock_guard lock(mutex_);
            --active_;
            break;
        }
    }
    for (std::size_t thread = started; thread < prepared; ++thread) units_.release_thread(thread);
    work(0);
    for (std::thread& helper : helpers) helper.join();
    if (failure_) std::rethrow_exception(failure_);
}

void OrderedWriter::work(std::size_t thread) noexcept {
    try {
        for (;;) {
            // A stop request ends the run here, between units, as a failure.
            throw_if_stop_requested();
            std::size_t unit = 0;
            {
                std::unique_lock lock(mutex_);
                // A thread without a unit stays until the run is over: it may
                // still be needed for a unit that another thread hands back.
                changed_.wait(lock, [&] {
                    return stopped_ || written_ == unit_count_ || !returned_.empty() ||
                           (next_ < unit_count_ && next_ < written_ + slots_.size());
                });
                if (stopped_ || written_ == unit_count_) return;
                if (!returned_.empty()) {
                    unit = first_returned();
                    returned_.erase(std::find(returned_.begin(), returned_.end(), unit));
                } else {
                    unit = next_++;
                }
            }
            if (!attempt(unit, thread)) return;
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

bool OrderedWriter::attempt(std::size_t unit, std::size_t thread) {
    const std::size_t slot = slot_of(unit);
    UnitProgress progress(*this, unit, slot, settings_.held_limit);
    try {
        units_.run_unit(unit, thread, slot, progress);
        bool inject = false;
        {
            const std::lock_guard lock(mutex_);
            inject =
                (settings_.failure == InjectedFailure::out_of_memory || settings_.failure == InjectedFailure::error) &&
                unit == settings_.failing_unit && !injected_;
            injected_ = injected_ || inject;
        }
        if (inject) {
            if (settings_.failure == InjectedFailure::out_of_memory) throw std::bad_alloc();
            throw InjectedError();
        }
    } catch (const Stopped&) {
        return true;
    } catch (const GiveWay&) {
        units_.discard(slot);
        hand_back(unit);
        return true;
    } catch (const std::bad_alloc&) {
        units_.discard(slot);
        {
            const std::lock_guard lock(mutex_);
            if (active_ == 1) {
                // No thread is left to take the unit over.
                if (!failure_) failure_ = std::current_exception();
                stopped_ = true;
                changed_.notify_all();
                return false;
            }
            --active_;
        }
        hand_back(unit);
        units_.release_thread(thread);
        return false;
    }
    std::unique_lock lock(mutex_);
    slots_[slot].ready = true;
    drain(lock);
    return true;
}

void OrderedWriter::hand_back(std::size_t unit) {
    const std::lock_guard lock(mutex_);
    returned_.push_back(unit);
    changed_.notify_all();
}

void OrderedWriter::drain(std::unique_lock<std::mutex>& lock) {
    if (draining_) return;  // the thread that drains will reach this unit
    draining_ = true;
    while (!stopped_ && written_ < unit_count_ && slots_[slot_of(written_)].ready) {
        Slot& slot = slots_[slot_of(written_)];
        lock.unlock();
        const bool delivered = units_.deliver(slot_of(written_));
        lock.lock();
        slot.ready = false;
        slot.early_writes = 0;
        ++written_;
        if (!delivered) stopped_ = true;
        changed_.notify_all();
    }
    draining_ = false;
    changed_.notify_all();
}

void OrderedWriter::write_early(UnitProgress& progress) {
    ++progress.early_writes_;
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[progress.slot_];
    if (progress.early_writes_ <= slot.early_writes) {
        // An earlier attempt at this unit wrote this part already.
        lock.unlock();
        units_.discard(progress.slot_);
        return;
    }
    const std::size_t unit = progress.unit_;
    const auto my_turn = [&] { return written_ == unit && !draining_; };
    changed_.wait(lock, [&] { return stopped_ || my_turn() || (!returned_.empty() && first_returned() < unit); });
    if (stopped_) throw Stopped{};
    // An earlier unit was handed back and every other thread may be waiting
    // like this one: without giving way the run could not go on. A unit that
    // waits here has not written early yet, so it can start again.
    if (!my_turn()) throw GiveWay{};
    draining_ = true;
    lock.unlock();
    bool delivered = false;
    try {
        delivered = units_.deliver(progress.slot_);
    } catch (...) {
        // Part of the unit may be written: it cannot be handed back.
        fail(std::current_exception());
        throw Stopped{};
    }
    lock.lock();
    ++slot.early_writes;
    draining_ = false;
    if (!delivered) stopped_ = true;
    changed_.notify_all();
    if (!delivered) throw Stopped{};
}

void OrderedWriter::fail(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    stopped_ = true;
    changed_.notify_all();
}

}  // namespace morvanti
