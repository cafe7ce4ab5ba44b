#pragma once

#include <QProcessEnvironment>
#include <QString>

// Which scene graph draws the window. Without a reachable GPU, OpenGL is emulated on the CPU
// and every frame redraws the whole window; the software scene graph redraws only the parts
// that changed, which for these mostly still screens costs a fraction of that.
class SceneGraphBackend {
public:
    enum class Choice { Default, Software };

    // Software when no GPU device node lies under devRoot, unless the user already picked a
    // scene graph or graphics API through Qt's own variables.
    static Choice choose(const QString& devRoot, const QProcessEnvironment& environment);

    // Applies the choice for this machine; call it before the first window is created.
    static void apply();
};
