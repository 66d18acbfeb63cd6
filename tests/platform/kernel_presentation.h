// kernel_presentation.h — the least presentation the kernel tests need: a clock they set, a
// record of launched programs and of message boxes, each box answered with OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/presentation.h"

namespace kernel_test {

class KernelPresentation : public platform::Presentation {
public:
    KernelPresentation() { platform::UsePresentation(this); }
    ~KernelPresentation() override { platform::UsePresentation(nullptr); }
    KernelPresentation(const KernelPresentation&) = delete;
    KernelPresentation& operator=(const KernelPresentation&) = delete;

    std::int64_t now = 0;
    std::vector<std::vector<std::string>> launches;
    std::vector<platform::MessageBoxInfo> boxes;

    std::int64_t NowMilliseconds() override { return now; }
    void WaitForInput(std::int64_t) override {
        platform::MessageBoxInfo box;
        if (platform::GetOpenMessageBox(&box)) platform::AnswerMessageBox(IDOK);
    }
    int ScreenWidth() override { return 640; }
    int ScreenHeight() override { return 480; }
    TEXTMETRIC FontMetrics() override { return TEXTMETRIC{16, 13, 3, 0, 0, 8, 16}; }
    void DrawText(HWND, platform::Framebuffer&, int, int, const std::string&, COLORREF, const RECT&) override {}
    void MessageBoxOpened(const platform::MessageBoxInfo& box) override { boxes.push_back(box); }
    void Launched(const std::vector<std::string>& argv) override { launches.push_back(argv); }
};

}  // namespace kernel_test
