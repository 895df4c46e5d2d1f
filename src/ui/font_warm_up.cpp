#include "font_warm_up.h"

#include "main_window_view.h"

#include <QFontMetrics>
#include <QGuiApplication>

FontWarmUp::FontWarmUp()
    : m_thread([font = QGuiApplication::font()] {
          // The fonts the main window measures when it is first laid out:
          // the menus' and the lists' (the application's), and its labels'.
          QFontMetrics(font).height();
          QFontMetrics(MainWindowView::LabelFont()).height();
      })
{}

FontWarmUp::~FontWarmUp()
{
    m_thread.join();
}
