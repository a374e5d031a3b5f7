/*
 * Builds a workspace's policy record from a connect response or from stored JSON, and reads values
 * back out of it. Both ways end in the same private constructor, which parses the rules and
 * allowlist from the record, so the parsed lists and the JSON agree.
 */
#include "core/policy/PolicyConfig.h"

#include "core/json/PolicyJson.h"

#include <QJsonArray>

#include <algorithm>

namespace corvane::core {

namespace {

// Leaves the field out, rather than storing null, when the member is missing or not a string.
void copyText(QJsonObject& record, const char16_t* field, const QJsonObject& from, const char16_t* member)
{
    const QJsonValue value = from.value(QStringView(member));
    if (value.isString())
        record.insert(QStringView(field), value);
}

QJsonArray arrayOrEmpty(const QJsonValue& value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

} // namespace

// Members are initialised in the order they are declared, so `m_json` is ready when the lists are
// parsed from it. Declaring it after them would break this.
PolicyConfig::PolicyConfig(QJsonObject json)
    : m_json(std::move(json))
    , m_rules(rulesFromJson(m_json.value(u"rules")))
    , m_allowlist(allowlistFromJson(m_json.value(u"allowlist")))
{
}

Outcome<PolicyConfig> PolicyConfig::fromConnectResponse(const QJsonValue& response)
{
    // toObject() gives an empty object for any other type, so a null or array response ends in the
    // "no workspace" failure.
    const QJsonValue workspace = response.toObject().value(u"workspace");
    const QJsonValue policy = response.toObject().value(u"policy");
    if (!workspace.isObject())
        return Failure::error(QStringLiteral("The connect response has no workspace"));
    if (!policy.isObject())
        return Failure::error(QStringLiteral("The connect response has no policy"));

    QJsonObject record;
    copyText(record, u"workspaceId", workspace.toObject(), u"id");
    copyText(record, u"workspaceName", workspace.toObject(), u"name");
    copyText(record, u"policyMode", policy.toObject(), u"mode");
    record.insert(u"rules", arrayOrEmpty(policy.toObject().value(u"rules")));
    record.insert(u"allowlist", arrayOrEmpty(policy.toObject().value(u"allowlist")));
    record.insert(u"apps", arrayOrEmpty(response.toObject().value(u"apps")));
    record.insert(u"customDomains", arrayOrEmpty(response.toObject().value(u"customDomains")));
    return PolicyConfig(std::move(record));
}

std::optional<PolicyConfig> PolicyConfig::fromStored(const QJsonValue& stored)
{
    if (!stored.isObject())
        return std::nullopt;
    return PolicyConfig(stored.toObject());
}

int PolicyConfig::enabledRuleCount() const
{
    const QJsonArray rules = arrayOrEmpty(m_json.value(u"rules"));
    return static_cast<int>(std::count_if(rules.begin(), rules.end(), [](const QJsonValue& rule) {
        // Only a JSON true counts: 1, "true", a missing member and a rule that isn't an object are
        // all left out.
        return rule.toObject().value(u"enabled") == QJsonValue(true);
    }));
}

std::optional<QString> PolicyConfig::text(QStringView member) const
{
    const QJsonValue value = m_json.value(member);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace corvane::core
