/*
 * Shows pages on one shared panel: ShowPage brings up the panel and then activates the requested
 * page, and Hide closes the panel and deactivates all four pages.
 */
#include "account/OtherPanel.h"

#include "service/WWWManager.h"

namespace furnish {

void OtherPanel::ShowPage(const platform::Ref<platform::GameObject>& page) {
    Show();
    if (page) page->SetActive(true);
}

void OtherPanel::ShowProtocolWindow() {
    ShowPage(ProtocolWindow);
    // Read at each opening, so a text fetched since the last one appears.
    if (ProtocolText)
        if (WWWManager* manager = WWWManager::Instance()) ProtocolText->SetText(manager->Protocol);
}

void OtherPanel::ShowProblemWindow() {
    ShowPage(ProblemWindow);
}

void OtherPanel::ShowGuideWindow() {
    ShowPage(GuideWindow);
}

void OtherPanel::ShowAboutUsWindow() {
    ShowPage(AboutUsWindow);
}

void OtherPanel::Hide() {
    BasePanel::Hide();
    for (const auto* page : {&ProblemWindow, &ProtocolWindow, &GuideWindow, &AboutUsWindow})
        if (*page) (*page)->SetActive(false);
}

}  // namespace furnish
