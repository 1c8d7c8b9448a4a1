#pragma once

#include "library/LibraryTestSupport.h"
#include "tests/support/RecordingEditorModel.h"

#include <library/LibraryService.h>
#include <ui/sheets/UpdateDialog.h>
#include <ui/shell/MainView.h>

#include <memory>

namespace quenlis::test
{

/** A main view over a recording model and a service in a temporary home folder. An automatic
    update check was made just now, so no view of a test asks the maker's update host. */
class MainViewFixture : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_TRUE (updateStampFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (updateStampFile().replaceWithText (juce::String (juce::Time::currentTimeMillis())));
        service = std::make_unique<LibraryService>();
        model.libraryService = service.get();
    }

    void TearDown() override
    {
        if (view != nullptr)
            view->removeFromDesktop();

        view.reset();
        service.reset();
        TempHome::TearDown();
    }

    MainView& build()
    {
        view = std::make_unique<MainView> (model);
        return *view;
    }

    std::unique_ptr<LibraryService> service;
    RecordingEditorModel model;
    std::unique_ptr<MainView> view;
};

} // namespace quenlis::test
