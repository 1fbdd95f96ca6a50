// Resource and command ids of the ribbon: its two context menus and their commands, the ids of its own
// parts and their tooltip strings.
#pragma once

#define QKV_ID_RIBBONCONTEXTMENU_QUICKACCESS    9601
#define QKV_ID_RIBBONCONTEXTMENU                9602
#define QKV_ID_RIBBONCONTROLQUICKACCESS         9603
#define QKV_ID_RIBBONCONTROLTAB                 9604
#define QKV_ID_RIBBONCUSTOMIZE_REMOVE           9605
#define QKV_ID_RIBBONCUSTOMIZE_ADD              9606
#define QKV_ID_RIBBONCUSTOMIZE                  9607
#define QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW 9608
#define QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE 9610
#define QKV_ID_RIBBONCONTROLQUICKACCESSMORE     9611
#define QKV_ID_RIBBONCUSTOMIZE_MINIMIZE         9612
#define QKV_ID_RIBBONCUSTOMIZE_COMMANDS         9613
#define QKV_ID_RIBBONCUSTOMIZE_LABEL            9614
#define QKV_ID_RIBBONCUSTOMIZE_MORE             9616
#define QKV_ID_RIBBONCUSTOMIZE_BELOW            9617
#define QKV_ID_RIBBONCUSTOMIZE_ABOVE            9618
#define QKV_IDS_RIBBONCUSTOMIZE                 9161
