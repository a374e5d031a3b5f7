// corvane-monitor-bench: what the clipboard monitor costs on the GUI thread.
//
// - Poll/unchanged: a tick that finds the same 204800-unit text again (one read, one comparison).
//   The clipboard hands out a fresh copy at every read, as the system clipboard does.
// - Scan/<text>: a forced scan from the read to the result, the Detector running on the worker
//   thread; the figure includes the round trip through the event loop.
// - Prepare/<policy>: what the controller does on the GUI thread to hand a scan its detector: read
//   the effective rules and allowlist of a workspace policy and find the kept detector for them.
// Timings are printed, never asserted.

#include "bench/TextCorpus.h"
#include "core/controller/DetectorCache.h"
#include "core/monitor/ClipboardMonitor.h"
#include "core/platform/Clock.h"
#include "engine/records/DefaultRules.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>

using namespace corvane;

namespace {

// Answers every read at once with a deep copy of its text.
class CopyingClipboard final : public core::ClipboardFacility
{
public:
    QString text;

    void readClipboardText(qsizetype limit, core::Completion<core::ClipboardText> done) override
    {
        const bool tooLarge = text.size() > limit;
        done(core::ClipboardText { QString(text.constData(), tooLarge ? limit + 1 : text.size()), tooLarge, {} });
    }
    void writeClipboardText(const QString& written, core::Completion<void> done) override
    {
        text = written;
        done({});
    }
};

QString corpusText(const std::string& name)
{
    const std::u16string text = bench::TextCorpus::find(name)->make();
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

core::MonitorCallbacks callbacks()
{
    return { .onDetection = [](const core::ScanResultPtr&, const QString&) {},
             .onTooLarge = [] {},
             .onError = [](const core::Failure&) {},
             .shouldScan = [] { return true; } };
}

std::shared_ptr<core::ClipboardMonitor> makeMonitor(core::ClipboardFacility& clipboard)
{
    auto monitor = core::createClipboardMonitor(clipboard, callbacks());
    monitor->setDetector(
        std::make_shared<const detect::Detector>(records::DEFAULT_RULES, std::vector<records::AllowlistEntry> {}));
    return monitor;
}

void pollUnchanged(benchmark::State& state)
{
    CopyingClipboard clipboard;
    clipboard.text = corpusText("prose");
    auto monitor = makeMonitor(clipboard);
    monitor->replaceSanitized(clipboard.text); // remembered: every tick below finds no change
    for (auto _ : state)
        monitor->checkClipboard();
    state.SetBytesProcessed(state.iterations() * clipboard.text.size() * 2);
}

void forcedScan(benchmark::State& state, const std::string& name)
{
    CopyingClipboard clipboard;
    clipboard.text = corpusText(name);
    auto monitor = makeMonitor(clipboard);
    for (auto _ : state) {
        bool done = false;
        monitor->scanNow([&](const core::ScanResultPtr&) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// A workspace policy: a rule for each category with built-in rows, `rules` custom rules and
// `entries` REGEX allowlist entries.
core::PolicyConfig workspacePolicy(int rules, int entries)
{
    QJsonArray ruleList;
    for (const char* category :
         { "SECRET_TOKEN", "PRIVATE_KEY", "PASSWORD_MARKER", "EMAIL", "PHONE", "ADDRESS", "ID_NUMBER", "FINANCIAL" })
        ruleList.append(QJsonObject { { QStringLiteral("category"), QString::fromLatin1(category) },
                                      { QStringLiteral("severity"), QStringLiteral("HIGH") },
                                      { QStringLiteral("action"), QStringLiteral("BLOCK") },
                                      { QStringLiteral("enabled"), true } });
    for (int i = 0; i < rules; ++i)
        ruleList.append(QJsonObject { { QStringLiteral("category"), QStringLiteral("CUSTOM") },
                                      { QStringLiteral("action"), QStringLiteral("WARN") },
                                      { QStringLiteral("pattern"), QStringLiteral("project-%1-\\d{4,}").arg(i) },
                                      { QStringLiteral("enabled"), true } });
    QJsonArray allowlist;
    for (int i = 0; i < entries; ++i)
        allowlist.append(QJsonObject { { QStringLiteral("pattern"), QStringLiteral("^test-%1@example\\.com$").arg(i) },
                                       { QStringLiteral("matchType"), QStringLiteral("REGEX") } });
    return *core::PolicyConfig::fromStored(
        QJsonObject { { QStringLiteral("rules"), ruleList }, { QStringLiteral("allowlist"), allowlist } });
}

void prepareScan(benchmark::State& state, int rules, int entries)
{
    core::SystemClock clock;
    core::AppState appState(clock);
    appState.setConfig(workspacePolicy(rules, entries));
    core::DetectorCache detectors;
    auto first = detectors.detectorFor(appState.getEffectiveRules(), appState.getAllowlist());
    first->scan(u"compiles the policy before anything is timed");
    for (auto _ : state) {
        auto detector = detectors.detectorFor(appState.getEffectiveRules(), appState.getAllowlist());
        benchmark::DoNotOptimize(detector);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("Poll/unchanged", pollUnchanged);
    benchmark::RegisterBenchmark("Prepare/8_rules", prepareScan, 0, 0);
    benchmark::RegisterBenchmark("Prepare/28_rules_10_entries", prepareScan, 20, 10);
    for (const char* name : { "prose", "mixed_secrets", "server_log", "source_cpp" })
        benchmark::RegisterBenchmark((std::string("Scan/") + name).c_str(), forcedScan, std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
