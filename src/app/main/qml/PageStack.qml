import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The router's pages, mirrored: the pages both stacks share stay, the rest
// are replaced. A page without transition comes and goes at once.
StackView {
    id: stack
    objectName: "pageStack"

    function mirror() {
        const pages = AppRoot.router.pages;
        let keep = 0;
        while (keep < stack.depth && keep < pages.length
               && stack.get(keep, StackView.DontLoad).pageId === pages[keep].id)
            ++keep;
        if (keep === 0)
            stack.clear(StackView.Immediate);
        else if (keep < stack.depth)
            stack.pop(stack.get(keep - 1, StackView.DontLoad), StackView.Immediate);
        for (let i = keep; i < pages.length; ++i)
            stack.push(pageComponent, { page: pages[i], pageId: pages[i].id },
                       pages[i].noTransition ? StackView.Immediate : StackView.PushTransition);
    }

    Component {
        id: pageComponent
        RoutedPage {}
    }

    Connections {
        target: AppRoot.router
        function onChanged() { stack.mirror(); }
    }
    Component.onCompleted: mirror()
}
