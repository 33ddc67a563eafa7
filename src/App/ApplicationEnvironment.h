#pragma once

// What must be decided before the QApplication exists: the platform plugin, the renderer and the
// update pacing. The application and its benchmarks share it, so a benchmark measures the
// application as it runs.
namespace ApplicationEnvironment {
void prepare();
}
