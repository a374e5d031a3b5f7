/*
 * Supplies the default rules, all enabled and with an empty pattern: credentials and financial
 * data block, ID numbers warn, contact details pass.
 */
#include "engine/records/DefaultRules.h"

namespace corvane::records {

namespace {

Rule enabledRule(Category category, Severity severity, Action action)
{
    // C++ requires these designators to follow the order in which Rule declares its members.
    return Rule { .category = category, .severity = severity, .action = action, .pattern = {}, .enabled = true };
}

} // namespace

// Filled during dynamic initialization, so static initializers in other files must not rely on it.
const std::vector<Rule> DEFAULT_RULES {
    enabledRule(Category::SECRET_TOKEN, Severity::CRITICAL, Action::BLOCK),
    enabledRule(Category::PRIVATE_KEY, Severity::CRITICAL, Action::BLOCK),
    enabledRule(Category::PASSWORD_MARKER, Severity::HIGH, Action::BLOCK),
    enabledRule(Category::EMAIL, Severity::LOW, Action::ALLOW),
    enabledRule(Category::PHONE, Severity::LOW, Action::ALLOW),
    enabledRule(Category::ADDRESS, Severity::LOW, Action::ALLOW),
    enabledRule(Category::ID_NUMBER, Severity::HIGH, Action::WARN),
    enabledRule(Category::FINANCIAL, Severity::HIGH, Action::BLOCK),
};

} // namespace corvane::records
