// corvane-page-bench: what drawing the pages costs on the GUI thread, offscreen with the software
// renderer (the same code path as the window, without a display).
//
// - OpenReview/<text>: a detection arrives on the main page: the review page is created and one
//   frame is rendered. The texts are 204800-unit corpus texts scanned under the default rules
//   (address_book: a few categories with thousands of matches; mixed_secrets: every row).
// - OpenMain: back from the review page to the main page, created and rendered.
// Timings are printed, never asserted.

#include "bench/TextCorpus.h"
#include "engine/detect/Detector.h"
#include "engine/records/DefaultRules.h"
#include "ui/support/PageHarness.h"

#include <benchmark/benchmark.h>

#include <QApplication>

using namespace corvane;

namespace {

core::ScanResultPtr scanCorpus(const std::string& name)
{
    const std::u16string text = bench::TextCorpus::find(name)->make();
    detect::Detector detector(records::DEFAULT_RULES, {});
    return std::make_shared<records::ScanResult>(detector.scan(text));
}

struct Session
{
    test::PageHarness harness;

    Session()
    {
        harness.becomeRunning();
        if (!harness.load())
            qFatal("the pages cannot be loaded");
    }
};

void openReview(benchmark::State& state, const std::string& corpus)
{
    Session session;
    test::PageHarness& h = session.harness;
    const core::ScanResultPtr result = scanCorpus(corpus);
    for (auto _ : state) {
        h.state.setCurrentDetection(result, QStringLiteral("copied")); // the page is created here
        benchmark::DoNotOptimize(h.view().grabWindow());
        state.PauseTiming();
        h.state.clearDetection();
        h.view().grabWindow();
        state.ResumeTiming();
    }
    state.counters["detections"] = double(result->detections.size());
}

void openMain(benchmark::State& state)
{
    Session session;
    test::PageHarness& h = session.harness;
    const core::ScanResultPtr result = scanCorpus("mixed_secrets");
    for (auto _ : state) {
        state.PauseTiming();
        h.state.setCurrentDetection(result, QStringLiteral("copied"));
        h.view().grabWindow();
        state.ResumeTiming();
        h.state.clearDetection();
        benchmark::DoNotOptimize(h.view().grabWindow());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const char* corpus : { "server_log", "address_book", "mixed_secrets" })
        benchmark::RegisterBenchmark((std::string("OpenReview/") + corpus).c_str(), openReview, std::string(corpus))
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenMain", openMain)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
