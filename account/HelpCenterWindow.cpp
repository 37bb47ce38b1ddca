/*
 * Wires two buttons to pages of another panel, which is looked up through the UI manager at each
 * tap; without the manager or the panel a tap does nothing.
 */
#include "account/HelpCenterWindow.h"

#include "account/OtherPanel.h"
#include "ui/UIManager.h"

namespace furnish {
namespace {

OtherPanel* Other() {
    UIManager* ui = UIManager::Instance();
    return ui ? ui->GetPanel<OtherPanel>(false, false) : nullptr;
}

}  // namespace

void HelpCenterWindow::Init() {
    PersonalPanelWindow::Init();
    if (ProblemBt)
        ProblemBt->onClick.AddListener([] {
            if (OtherPanel* other = Other()) other->ShowProblemWindow();
        });
    if (GuideBt)
        GuideBt->onClick.AddListener([] {
            if (OtherPanel* other = Other()) other->ShowGuideWindow();
        });
}

}  // namespace furnish
