#pragma once
// Draws a scene's design view (the page of one label with every item as the
// designer shows it) into an image; quorbin-tool and the tests use it to
// look at templates headless.
#include <QImage>

class TprintScene;

// The page at the scene's ViewScale; 96 dpi unless given.
QImage RenderSceneDesignImage(TprintScene& scene, int dpi = 96);
