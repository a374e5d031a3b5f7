#pragma once

// runInSequence: asynchronous steps run one after the other, each when the one before it has
// succeeded; the first failure ends the sequence and is what `done` receives.

#include "core/async/Outcome.h"

#include <memory>
#include <vector>

namespace corvane::core {

using Step = std::function<void(Completion<void> next)>;

namespace detail {
inline void runFrom(const std::shared_ptr<const std::vector<Step>>& steps, size_t index, Completion<void> done)
{
    if (index == steps->size()) {
        done({});
        return;
    }
    (*steps)[index]([steps, index, done = std::move(done)](const Outcome<void>& outcome) {
        if (!outcome.ok()) {
            done(outcome.failure());
            return;
        }
        runFrom(steps, index + 1, done);
    });
}
} // namespace detail

// `steps` must not be empty, so that `done` is called from a step's completion.
inline void runInSequence(std::vector<Step> steps, Completion<void> done)
{
    detail::runFrom(std::make_shared<const std::vector<Step>>(std::move(steps)), 0, std::move(done));
}

} // namespace corvane::core
