// The start-up bench's yardstick: an empty program holding one web view,
// set up as Qt's web engine asks (shared OpenGL contexts before the
// application object), shown with no page.

#include <QApplication>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(800, 600);
    view.show();
    return app.exec();
}
