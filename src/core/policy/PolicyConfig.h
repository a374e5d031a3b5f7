#pragma once

// PolicyConfig: a workspace's policy as the device keeps it, built once from a connect response and
// stored under the settings key `config`.
//
// - The record is its stored JSON object: workspaceId, workspaceName, policyMode, rules, allowlist,
//   apps, customDomains. Rule and allowlist items are kept exactly as received, members this program
//   does not read included; nothing is validated.
// - A member of another JSON type than expected is read as absent: a non-string workspace id, name or
//   mode is left out of the record, a list that is not an array becomes the empty list, and a stored
//   `config` that is not an object is no record at all. So outside JSON never crashes anything.
// - The rules and allowlist that drive a scan are parsed once, when the record is made.

#include "core/async/Outcome.h"
#include "engine/records/Records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace corvane::core {

class PolicyConfig
{
public:
    // The record of a connect response; fails when the response has no `workspace` object or no
    // `policy` object. Absent lists become empty lists.
    static Outcome<PolicyConfig> fromConnectResponse(const QJsonValue& response);
    // The record as stored under `config`; nullopt when the stored value is not an object.
    static std::optional<PolicyConfig> fromStored(const QJsonValue& stored);

    const QJsonObject& toJson() const { return m_json; }

    std::optional<QString> workspaceId() const { return text(u"workspaceId"); }
    std::optional<QString> workspaceName() const { return text(u"workspaceName"); }
    std::optional<QString> policyMode() const { return text(u"policyMode"); }

    // The record's rules when it has a `rules` array (even an empty one); nullopt otherwise.
    const std::optional<std::vector<records::Rule>>& rules() const { return m_rules; }
    // The record's allowlist when it has an `allowlist` array; nullopt otherwise.
    const std::optional<std::vector<records::AllowlistEntry>>& allowlist() const { return m_allowlist; }
    // Rules whose `enabled` is true, custom-pattern rules included.
    int enabledRuleCount() const;

    friend bool operator==(const PolicyConfig& a, const PolicyConfig& b) { return a.m_json == b.m_json; }

private:
    explicit PolicyConfig(QJsonObject json);
    std::optional<QString> text(QStringView member) const;

    QJsonObject m_json;
    std::optional<std::vector<records::Rule>> m_rules;
    std::optional<std::vector<records::AllowlistEntry>> m_allowlist;
};

} // namespace corvane::core
