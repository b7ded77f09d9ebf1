"""Writes the templates of the small views (age gate, rating and update
prompts, settings, language picker, merge choice, toast, debug console, the
debug builds' sign-in chooser) and
their shared pop-in animation and shapes, on the 1080 x 1920 view canvas.

    python3 tools/viewgen/viewgen.py            # from the repository root

Every word a view shows is a text id of the localisation tables; the views
fill the few texts that change (ages, cash, version, the console's log)."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402
import shapes  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
VIEWS = "UI/Views"
COMMON = "UI/Views/Common"

INK = "#3A2E1F"
CARD = "#FFF8EC"
MUTED = "#8A7A66"
GREEN = "#3CCF4E"
BLUE = "#3FA7F0"
RED = "#F0614F"
ORANGE = "#F5A623"
DIM = [0, 0, 0, 0.62]

ROUND = {"$asset": COMMON + "/Round"}
LOADING_EVENT = "Data/LoadingEvent"  # raised while a sign-in or a rewarded video runs
PILL = {"$asset": COMMON + "/Pill"}


ids = sg.Ids(100)


def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), size=(0, 0), pos=(0, 0)):
    amax = amax or amin
    return {"$type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch(inset=0):
    return rect((0, 0), (1, 1), size=(-2 * inset, -2 * inset))


node = sg.ui_node


def text_comp(value, size, colour=INK, align=4, bold=False, cid=None, wrap=True, rich=False, best=False):
    c = {"$type": "Text", "text": value, "fontSize": size, "fontStyle": 1 if bold else 0, "alignment": align,
         "color": colour, "raycastTarget": False, "horizontalOverflow": 0 if wrap else 1, "supportRichText": rich}
    if best:
        c.update({"resizeTextForBestFit": True, "resizeTextMinSize": max(18, size // 2), "resizeTextMaxSize": size})
    if cid is not None:
        c["$id"] = cid
    return c


def label(name, text_id, size, transform, colour=INK, align=4, bold=False, oid=None, upper=False, shadow=False):
    """A text filled from the localisation tables (and refreshed on a language change)."""
    tid = ids()
    comps = [text_comp(text_id, size, colour, align, bold, cid=tid, best=True),
             {"$type": "LumaFox.AutoLoadLocalizationUGUI", "String_ID": text_id, "UpdateText": {"$ref": tid},
              "isUpperCase": upper}]
    if shadow:
        comps.append({"$type": "Shadow", "effectColor": [0, 0, 0, 0.3], "effectDistance": [3, -3]})
    return node(name, transform, comps, oid=oid)


def plain(name, value, size, transform, colour=INK, align=4, bold=False, oid=None, rich=False, wrap=True):
    return node(name, transform, [text_comp(value, size, colour, align, bold, rich=rich, wrap=wrap)], oid=oid)


def sound(sound_id, haptic=-1):
    sid = ids()
    return sid, {"$type": "LumaFox.SoundTrigger", "$id": sid, "ID": sound_id, "hapticID": haptic}


def button(name, transform, calls, colour=GREEN, text_id=None, text_size=56, children=(), oid=None, sprite=PILL,
           text_colour="#FFFFFF", click_sound=None, active=True):
    """A tinted pill with a localised caption; `calls` are (component id, method) pairs run on a tap."""
    img = ids()
    comps = [{"$type": "Image", "$id": img, "sprite": sprite, "type": 1, "color": colour, "raycastTarget": True}]
    on_click = [{"$ref": ref, "method": method} for ref, method in calls]
    if click_sound is not None:
        sid, trigger = sound(click_sound)
        comps.append(trigger)
        on_click.insert(0, {"$ref": sid, "method": "TriggerSFX"})
    comps.append({"$type": "Button", "targetGraphic": {"$ref": img}, "onClick": on_click})
    kids = list(children)
    if text_id:
        kids.append(label("Label", text_id, text_size, stretch(16), colour=text_colour, bold=True,
                          shadow=text_colour == "#FFFFFF"))
    n = node(name, transform, comps, kids, oid=oid)
    if not active:
        n["active"] = False
    return n


def close_button(view_id, pos=(-20, -20)):
    """The round cross in the card's corner: plays the back sound and closes the view."""
    return button("CloseButton", rect((1, 1), pivot=(0.5, 0.5), size=(110, 110), pos=pos),
                  [(view_id, "OnClose")], colour=RED, sprite={"$asset": "Textures/Generated/Shapes/circle"},
                  click_sound=12,
                  children=[plain("Cross", "✕", 60, stretch(), colour="#FFFFFF", bold=True)])


def dim():
    return node("Dim", stretch(), [{"$type": "Image", "color": DIM, "raycastTarget": True}])


def card(size, children, pos=(0, 0), colour=CARD, oid=None):
    return node("Card", rect(size=size, pos=pos),
                [{"$type": "Image", "sprite": ROUND, "type": 1, "color": colour, "raycastTarget": True}],
                children, oid=oid)


def view_root(name, view_component, children, fullscreen=False, pop_sound=True):
    comps = [{"$type": "Animator", "controller": {"$asset": COMMON + "/Popup"}},
             {"$type": "CanvasGroup", "alpha": 1}, view_component]
    view_component["isFullscreen"] = fullscreen
    if pop_sound:
        comps.append({"$type": "LumaFox.SoundTrigger", "ID": 14, "hapticID": -1})
    return {"id": 1, "name": name, "layer": "UI", "transform": stretch(), "components": comps,
            "children": children}


def write(path, data):
    """Writes the resource `path`, its words as they are (not escaped)."""
    sg.write(os.path.join(ROOT, path), data, ascii=False)


# ---------------------------------------------------------------- shared animation and shapes

def common():
    write(COMMON + "/Popup.controller.json", {
        "parameters": [{"name": "Show", "type": "Trigger"}, {"name": "Hide", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Show", "clip": COMMON + "/PopupShow"},
                               {"name": "Hide", "clip": COMMON + "/PopupHide"}],
                    "transitions": [
                        {"from": "Any State", "to": "Show", "conditions": [{"parameter": "Show", "mode": "If"}]},
                        {"from": "Any State", "to": "Hide", "conditions": [{"parameter": "Hide", "mode": "If"}]}]}]})
    write(COMMON + "/PopupShow.anim.json", {
        "name": "PopupShow", "wrapMode": "Clamp", "length": 0.3,
        "tracks": [
            {"component": "CanvasGroup", "property": "alpha",
             "keys": [{"time": 0, "value": 0}, {"time": 0.18, "value": 1}]},
            {"path": "Card", "property": "scale",
             "keys": [{"time": 0, "value": [0.7, 0.7, 1], "interpolation": "EaseOutBack"},
                      {"time": 0.3, "value": [1, 1, 1]}]}],
        "events": [{"time": 0, "function": "OnStartPlayingAnimShow"}, {"time": 0, "function": "TriggerSFX"},
                   {"time": 0.3, "function": "OnEndPlayingAnimShow"}]})
    write(COMMON + "/PopupHide.anim.json", {
        "name": "PopupHide", "wrapMode": "Clamp", "length": 0.2,
        "tracks": [
            {"component": "CanvasGroup", "property": "alpha",
             "keys": [{"time": 0, "value": 1}, {"time": 0.2, "value": 0}]},
            {"path": "Card", "property": "scale",
             "keys": [{"time": 0, "value": [1, 1, 1], "interpolation": "EaseInQuad"},
                      {"time": 0.2, "value": [0.8, 0.8, 1]}]}],
        "events": [{"time": 0, "function": "OnStartPlayingAnimHide"},
                   {"time": 0.2, "function": "OnEndPlayingAnimHide"}]})
    # The toast: in, stay, out, then idle again (every "active" restarts it).
    write(COMMON + "/Toast.controller.json", {
        "parameters": [{"name": "active", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "defaultState": "Hidden",
                    "states": [{"name": "Hidden", "clip": COMMON + "/ToastHidden"},
                               {"name": "Active", "clip": COMMON + "/ToastActive"}],
                    "transitions": [
                        {"from": "Any State", "to": "Active", "canTransitionToSelf": True,
                         "conditions": [{"parameter": "active", "mode": "If"}]},
                        {"from": "Active", "to": "Hidden", "hasExitTime": True, "exitTime": 1.0}]}]})
    write(COMMON + "/ToastHidden.anim.json", {
        "name": "ToastHidden", "wrapMode": "Clamp", "length": 0.1,
        "tracks": [{"component": "CanvasGroup", "property": "alpha", "keys": [{"time": 0, "value": 0}]}]})
    write(COMMON + "/ToastActive.anim.json", {
        "name": "ToastActive", "wrapMode": "Clamp", "length": 2.4,
        "tracks": [
            {"component": "CanvasGroup", "property": "alpha",
             "keys": [{"time": 0, "value": 0}, {"time": 0.2, "value": 1}, {"time": 2.0, "value": 1},
                      {"time": 2.4, "value": 0}]},
            {"path": "Pill", "property": "anchoredPosition",
             "keys": [{"time": 0, "value": [0, 880], "interpolation": "EaseOutBack"},
                      {"time": 0.3, "value": [0, 960]}]}]})
    tex = os.path.join(ROOT, COMMON)
    os.makedirs(tex, exist_ok=True)
    shapes.panel(os.path.join(tex, "Round.png"), 64, 26)
    shapes.panel(os.path.join(tex, "Pill.png"), 64, 31)
    shapes.switch(os.path.join(tex, "SwitchOn.png"), True)
    shapes.switch(os.path.join(tex, "SwitchOff.png"), False)
    shapes.check(os.path.join(tex, "Check.png"))
    shapes.ring(os.path.join(tex, "Ring.png"))
    shapes.wordmark(os.path.join(tex, "Wordmark.png"))  # the splash's name: a picture, so no font loads at start
    for name, size, border in (("Round", (64, 64), 27), ("Pill", (64, 64), 31), ("SwitchOn", (176, 96), 0),
                               ("SwitchOff", (176, 96), 0), ("Check", (64, 64), 0), ("Ring", (64, 64), 0), ("Wordmark", (566, 156), 0)):
        write(COMMON + "/" + name + ".sprite.json", {
            "pixelsPerUnit": 100, "filterMode": "Bilinear",
            "sprites": [{"name": name, "rect": [0, 0, size[0], size[1]], "pivot": [0.5, 0.5],
                         "border": [border] * 4}]})


# ---------------------------------------------------------------- age gate

def age_view():
    vid = 2
    list_id, scroll_id, snap_id, viewport_id, content_id, entry_id, consent_id = (ids() for _ in range(7))
    entry = node("AgeButton", rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 300)),
                 children=[plain("Label", "50", 170, stretch(), bold=True)], oid=entry_id, active=False)
    content = node("Content", rect((0, 1), (1, 1), pivot=(0.5, 1)), children=[entry], oid=content_id)
    viewport = node("Viewport", stretch(), [{"$type": "Image", "color": [1, 1, 1, 0.01], "raycastTarget": True},
                                            {"$type": "RectMask2D"}], [content], oid=viewport_id)
    age_list = node("List", rect(size=(400, 300), pos=(0, 150)),
                    [{"$type": "Image", "sprite": ROUND, "type": 1, "color": [0.23, 0.18, 0.12, 0.1],
                      "raycastTarget": True},
                     {"$type": "ScrollRect", "$id": scroll_id, "content": {"$ref": content_id},
                      "viewport": {"$ref": viewport_id}, "horizontal": False, "vertical": True, "movementType": 1},
                     {"$type": "SnapScrollList", "$id": snap_id, "startingScreen": 50,
                      "onSettled": [{"$ref": vid, "method": "PageChange"}]}],
                    [viewport], oid=list_id)
    link_style = dict(colour=[0, 0, 0, 0], sprite=ROUND, text_colour=BLUE, text_size=34, click_sound=None)
    children = [
        label("Title", "UI_AGE_TITLE", 70, rect((0.5, 1), pivot=(0.5, 1), size=(760, 110), pos=(0, -50)), bold=True),
        label("Question", "UI_AGE_QUESTION", 38, rect((0.5, 1), pivot=(0.5, 1), size=(760, 110), pos=(0, -160)),
              colour=MUTED),
        # The arrows step the list by one year: up to the older, down to the younger.
        button("Up", rect(size=(200, 90), pos=(0, 345)), [(vid, "OnOlderPressed")], colour=[0, 0, 0, 0],
               sprite=ROUND, click_sound=None, children=[plain("Arrow", "▲", 56, stretch(), colour=MUTED, bold=True)]),
        age_list,
        button("Down", rect(size=(200, 90), pos=(0, -45)), [(vid, "OnYoungerPressed")], colour=[0, 0, 0, 0],
               sprite=ROUND, click_sound=None, children=[plain("Arrow", "▼", 56, stretch(), colour=MUTED, bold=True)]),
        node("Consent", rect((0.5, 0), pivot=(0.5, 0), size=(760, 170), pos=(0, 330)),
             [text_comp("", 32, MUTED, 4, cid=None, best=True)], oid=consent_id),
        button("PrivacyButton", rect((0.5, 0), pivot=(1, 0), size=(400, 80), pos=(-10, 250)),
               [(vid, "OnPrivacyButtonPressed")], text_id="UI_PRIVACY_POLICY", **link_style),
        button("TermsButton", rect((0.5, 0), pivot=(0, 0), size=(400, 80), pos=(10, 250)),
               [(vid, "OnTermsButtonPressed")], text_id="UI_TERMS_OF_USE", **link_style),
        button("AgreeButton", rect((0.5, 0), pivot=(0.5, 0), size=(560, 150), pos=(0, 60)),
               [(vid, "OnAgreePressed")], text_id="UI_AGE_AGREE", text_size=64),
    ]
    view = {"$type": "AgeView", "$id": vid, "VSS": {"$ref": list_id}, "AgeButton": {"$ref": entry_id},
            "startAge": 100, "endAge": 1, "consentDesc": {"$ref": consent_id}}
    write(VIEWS + "/AgeView.prefab.json", view_root("AgeView", view, [dim(), card((900, 1400), children)]))


# ---------------------------------------------------------------- rating and update prompts

def stars():
    return node("Stars", rect((0.5, 1), pivot=(0.5, 1), size=(700, 140), pos=(0, -330)),
                [text_comp("★★★★★", 120, ORANGE, 4, bold=True, wrap=False),
                 {"$type": "Shadow", "effectColor": [0.6, 0.35, 0, 0.35], "effectDistance": [4, -4]}])


def rate_view():
    vid = 2
    children = [
        label("Title", "UI_RATE_TITLE", 72, rect((0.5, 1), pivot=(0.5, 1), size=(760, 120), pos=(0, -60)), bold=True),
        label("Question", "UI_RATE_QUESTION", 44, rect((0.5, 1), pivot=(0.5, 1), size=(760, 150), pos=(0, -180)),
              colour=MUTED),
        stars(),
        button("ActionButton", rect((0.5, 0), pivot=(0.5, 0), size=(600, 150), pos=(0, 220)),
               [(vid, "OnRatingButtonPressed")], text_id="UI_RATE_BUTTON", text_size=60),
        button("LaterButton", rect((0.5, 0), pivot=(0.5, 0), size=(600, 110), pos=(0, 80)),
               [(vid, "OnClose")], colour=[0, 0, 0, 0], text_id="UI_LATER", text_colour=MUTED, text_size=44,
               click_sound=12),
        close_button(vid),
    ]
    view = {"$type": "RateView", "$id": vid}
    write(VIEWS + "/RateView.prefab.json", view_root("RateView", view, [dim(), card((900, 900), children)]))


def update_view():
    vid = 2
    promo_id, promo_img = ids(), ids()
    promo = cross_promo_tile(promo_id, promo_img, rect((0.5, 0), pivot=(0.5, 0), size=(700, 260), pos=(0, 420)),
                             oid=ids())
    children = [
        label("Title", "UI_UPDATE_TITLE", 72, rect((0.5, 1), pivot=(0.5, 1), size=(780, 120), pos=(0, -70)), bold=True),
        label("Message", "UI_UPDATE_MESSAGE", 44, rect((0.5, 1), pivot=(0.5, 1), size=(780, 220), pos=(0, -200)),
              colour=MUTED),
        node("Gift", rect((0.5, 1), pivot=(0.5, 1), size=(220, 220), pos=(0, -440)),
             [{"$type": "Image", "sprite": {"$asset": "Textures/Generated/Icons/star"}, "preserveAspect": True,
               "color": [1, 1, 1, 1], "raycastTarget": False}]),
        promo,
        button("UpdateButton", rect((0.5, 0), pivot=(0.5, 0), size=(600, 150), pos=(0, 220)),
               [(vid, "OnUpdateButtonPressed")], text_id="UI_UPDATE_BUTTON", text_size=60),
        button("LaterButton", rect((0.5, 0), pivot=(0.5, 0), size=(600, 110), pos=(0, 80)),
               [(vid, "OnClose")], colour=[0, 0, 0, 0], text_id="UI_LATER", text_colour=MUTED, text_size=44,
               click_sound=12),
    ]
    view = {"$type": "UpdateView", "$id": vid, "crossPromoButton": {"$ref": promo_id},
            "gameInfo": {"$asset": "Data/GameInfo"}}
    write(VIEWS + "/UpdateView.prefab.json",
          view_root("UpdateView", view, [node("Backdrop", stretch(), [{"$type": "Image", "color": "#2B3445",
                                                                       "raycastTarget": True}]),
                                         card((940, 1300), children)], fullscreen=True))


# ---------------------------------------------------------------- settings

def rtl_mirror(objects, texts=()):
    """Swaps the sides of `objects` (ids) and the alignment of `texts` (text component ids) in Arabic."""
    return {"$type": "LumaFox.RightToLeftMirror", "rects": [{"$ref": o} for o in objects],
            "texts": [{"$ref": t} for t in texts]}


def settings_row(name, text_id, y, control):
    label_id = ids()
    row_label = label("Label", text_id, 46, rect((0, 0.5), pivot=(0, 0.5), size=(480, 110), pos=(40, 0)),
                      align=3, bold=True, oid=label_id)
    text_id_ref = row_label["components"][0]["$id"]
    return node(name, rect((0.5, 1), pivot=(0.5, 1), size=(820, 130), pos=(0, y)),
                [{"$type": "Image", "sprite": ROUND, "type": 1, "color": [0.23, 0.18, 0.12, 0.06],
                  "raycastTarget": False},
                 rtl_mirror([label_id, control["id"]], [text_id_ref])],
                [row_label, control])


def switch(name, oid, view_id, method):
    return node(name, rect((1, 0.5), pivot=(1, 0.5), size=(176, 96), pos=(-36, 0)),
                [{"$type": "Image", "$id": oid + 1000, "sprite": {"$asset": COMMON + "/SwitchOn"}, "color": [1, 1, 1, 1],
                  "raycastTarget": True},
                 {"$type": "Button", "targetGraphic": {"$ref": oid + 1000},
                  "onClick": [{"$ref": view_id, "method": method}]}], oid=oid)


def setting_view():
    vid = 2
    music, sfx = ids(), ids()
    lang_img, version, google, apple, sign_out, promo_id, promo_img, lang_name = (ids() for _ in range(8))
    language_button = node("LanguageButton", rect((1, 0.5), pivot=(1, 0.5), size=(330, 96), pos=(-36, 0)), oid=ids(),
                           components=
                           [{"$type": "Image", "$id": lang_img + 1000, "sprite": PILL, "type": 1, "color": BLUE,
                             "raycastTarget": True},
                            {"$type": "Button", "targetGraphic": {"$ref": lang_img + 1000},
                             "onClick": [{"$ref": vid, "method": "OnLanguageButtonPressed"}]}],
                           children=[node("Flag", rect((0, 0.5), pivot=(0, 0.5), size=(0, 0), pos=(20, 0)),
                                 [{"$type": "Image", "color": [1, 1, 1, 1], "raycastTarget": False}], oid=lang_img),
                            node("Name", stretch(12), [text_comp("English", 40, "#FFFFFF", 4, bold=True, best=True)],
                                 oid=lang_name)])
    chat = button("ChatButton", rect((1, 0.5), pivot=(1, 0.5), size=(330, 96), pos=(-36, 0)),
                  [(vid, "OnChatWithUsPressed")], colour="#7289DA", text_id="UI_CHAT_OPEN", text_size=40, oid=ids())
    promo = cross_promo_tile(promo_id, promo_img, rect((0.5, 0), pivot=(0.5, 0), size=(600, 200), pos=(0, 120)),
                             oid=ids())
    children = [
        label("Title", "UI_SETTINGS", 76, rect((0.5, 1), pivot=(0.5, 1), size=(700, 120), pos=(0, -50)), bold=True),
        settings_row("MusicRow", "UI_MUSIC", -200, switch("MusicButton", music, vid, "OnMusicButtonPressed")),
        settings_row("SoundRow", "UI_SOUND", -350, switch("SFXButton", sfx, vid, "OnSFXButtonPressed")),
        settings_row("LanguageRow", "UI_LANGUAGE", -500, language_button),
        settings_row("ChatRow", "UI_CHAT_WITH_US", -650, chat),
        button("SignInGoogle", rect((0.5, 1), pivot=(0.5, 1), size=(700, 130), pos=(0, -830)),
               [(vid, "OnLoginGoogle")], colour="#FFFFFF", text_id="UI_SIGN_IN_GOOGLE", text_colour=INK,
               text_size=44, oid=google, click_sound=11),
        button("SignInApple", rect((0.5, 1), pivot=(0.5, 1), size=(700, 130), pos=(0, -830)),
               [(vid, "OnLoginApple")], colour="#111111", text_id="UI_SIGN_IN_APPLE", text_size=44, oid=apple,
               click_sound=11, active=False),
        button("SignInGuest", rect((0.5, 1), pivot=(0.5, 1), size=(700, 110), pos=(0, -980)),
               [(vid, "OnAnonymousLogin")], colour=[0, 0, 0, 0], text_id="UI_SIGN_IN_GUEST", text_colour=BLUE,
               text_size=40, click_sound=11),
        button("SignOut", rect((0.5, 1), pivot=(0.5, 1), size=(700, 130), pos=(0, -830)),
               [(vid, "SignOut")], colour=RED, text_id="UI_SIGN_OUT", text_size=44, oid=sign_out, active=False),
        promo,
        node("Version", rect((0.5, 0), pivot=(0.5, 0), size=(700, 60), pos=(0, 40)),
             [text_comp("v1.0.0(1)", 32, MUTED, 4)], oid=version),
        close_button(vid),
    ]
    view = {"$type": "SettingView", "$id": vid, "musicButton": {"$ref": music}, "sfxButton": {"$ref": sfx},
            "sprites": [{"$asset": COMMON + "/SwitchOn"}, {"$asset": COMMON + "/SwitchOff"}],
            "crossPromoButton": {"$ref": promo_id}, "signInButtonApple": {"$ref": apple},
            "signInButtonGoogle": {"$ref": google}, "signOutButton": {"$ref": sign_out},
            "languageImage": {"$ref": lang_img}, "languageName": {"$ref": lang_name},
            "gameInfo": {"$asset": "Data/GameInfo"}, "debugInfo": {"$ref": version},
            "loadingEvent": {"$asset": LOADING_EVENT}}
    write(VIEWS + "/SettingView.prefab.json",
          view_root("SettingView", view, [dim(), card((960, 1400), children), loading_indicator()]))


# ---------------------------------------------------------------- language picker

def languages_view():
    vid = 2
    content = ids()
    entry = {"id": 1, "name": "LanguageButton",
             "transform": rect(size=(700, 100)),
             "layer": "UI",
             "components": [
                 {"$type": "Image", "$id": 3, "sprite": PILL, "type": 1, "color": [1, 1, 1, 1], "raycastTarget": True},
                 {"$type": "Button", "$id": 4, "targetGraphic": {"$ref": 3},
                  "onClick": [{"$ref": 5, "method": "OnButtonPressed"}]},
                 {"$type": "LayoutElement", "preferredHeight": 100, "preferredWidth": 700},
                 {"$type": "LumaFox.CustomizeButton", "$id": 5, "CustomButton": {"$ref": 3}, "ButtonIcon": {"$ref": 21},
                  "statusIcon": [{"$asset": COMMON + "/Check"}, {"$asset": COMMON + "/Ring"}],
                  "statusColor": [[0.24, 0.81, 0.31, 1], [0.93, 0.90, 0.84, 1]]}],
             "children": [
                 {"id": 20, "name": "Icon", "layer": "UI",
                  "transform": rect((1, 0.5), pivot=(1, 0.5), size=(64, 64), pos=(-30, 0)),
                  "components": [{"$type": "Image", "$id": 21, "sprite": {"$asset": COMMON + "/Ring"},
                                  "raycastTarget": False}]},
                 {"id": 30, "name": "Label", "layer": "UI",
                  "transform": {"$type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0.5],
                                "sizeDelta": [-140, 0], "anchoredPosition": [40, 0]},
                  "components": [dict(text_comp("English", 46, INK, 3, bold=True, best=True), **{"$id": 31})]}]}
    entry["components"].append(rtl_mirror([20, 30], [31]))
    write(VIEWS + "/Languages/LanguageButton.prefab.json", entry)
    grid = node("Languages", rect((0.5, 1), pivot=(0.5, 1), size=(720, 1200), pos=(0, -180)),
                [{"$type": "VerticalLayoutGroup", "spacing": 10, "childAlignment": 1, "childControlWidth": False,
                  "childControlHeight": False, "childForceExpandWidth": False, "childForceExpandHeight": False}],
                oid=content)
    children = [
        label("Title", "UI_LANGUAGE", 72, rect((0.5, 1), pivot=(0.5, 1), size=(700, 120), pos=(0, -50)), bold=True),
        grid,
        close_button(vid),
    ]
    view = {"$type": "LanguagesView", "$id": vid, "languageData": {"$asset": "Localizations/LanguageData"},
            "btnPrefab": {"$asset": VIEWS + "/Languages/LanguageButton"}, "Content": {"$ref": content}}
    write(VIEWS + "/LanguagesView.prefab.json",
          view_root("LanguagesView", view, [dim(), card((880, 1480), children, pos=(0, 60))]))


# ---------------------------------------------------------------- merge choice

def merge_side(name, text_id, x, coin_id, button_id, method, colour, vid, oid):
    coin = node("Cash", rect((0.5, 1), pivot=(0.5, 1), size=(340, 110), pos=(0, -200)),
                [text_comp("-", 80, INK, 4, bold=True, best=True)], oid=coin_id)
    icon = node("CashIcon", rect((0.5, 1), pivot=(0.5, 1), size=(100, 100), pos=(0, -95)),
                [{"$type": "Image", "sprite": {"$asset": "Textures/Generated/Icons/coin"}, "preserveAspect": True,
                  "raycastTarget": False}])
    return node(name, rect((0.5, 0), pivot=(0.5, 0), size=(380, 520), pos=(x, 60)),
                [{"$type": "Image", "sprite": ROUND, "type": 1, "color": [0.23, 0.18, 0.12, 0.07],
                  "raycastTarget": False}],
                [label("Heading", text_id, 42, rect((0.5, 1), pivot=(0.5, 1), size=(340, 70), pos=(0, -20)),
                       bold=True, colour=MUTED),
                 icon, coin,
                 button("Choose", rect((0.5, 0), pivot=(0.5, 0), size=(320, 130), pos=(0, 30)),
                        [(vid, method)], colour=colour, text_id="UI_MERGE_KEEP", text_size=48, oid=button_id)],
                oid=oid)


def merge_view():
    vid = 2
    local_coin, remote_coin, local_btn, remote_btn, device, cloud = (ids() for _ in range(6))
    children = [
        label("Title", "UI_MERGE_TITLE", 66, rect((0.5, 1), pivot=(0.5, 1), size=(820, 120), pos=(0, -50)), bold=True),
        label("Question", "UI_MERGE_QUESTION", 40, rect((0.5, 1), pivot=(0.5, 1), size=(800, 170), pos=(0, -170)),
              colour=MUTED),
        merge_side("Device", "UI_MERGE_DEVICE", -200, local_coin, local_btn, "SelectLocal", GREEN, vid, device),
        merge_side("Cloud", "UI_MERGE_CLOUD", 200, remote_coin, remote_btn, "SelectRemote", BLUE, vid, cloud),
    ]
    view = {"$type": "MergeView", "$id": vid, "coinLocalText": {"$ref": local_coin},
            "coinRemoteText": {"$ref": remote_coin}, "remoteButton": {"$ref": remote_btn}}
    root = view_root("MergeView", view, [dim(), card((900, 960), children)])
    root["components"].append(rtl_mirror([device, cloud]))  # this device on the reading side first
    write(VIEWS + "/MergeView.prefab.json", root)


# ---------------------------------------------------------------- toast

def warning():
    text_id = ids()
    toast = {"id": 1, "name": "Warning", "layer": "UI", "transform": stretch(),
             "components": [{"$type": "Animator", "controller": {"$asset": COMMON + "/Toast"}},
                            {"$type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False},
                            {"$type": "Warning", "animator": {"$ref": 1}, "warning": {"$ref": text_id}}],
             "children": [node("Pill", rect((0.5, 0), pivot=(0.5, 0), size=(900, 130), pos=(0, 960)),
                               [{"$type": "Image", "sprite": PILL, "type": 1, "color": [0.1, 0.1, 0.12, 0.88],
                                 "raycastTarget": False}],
                               [node("Text", stretch(30), [text_comp("", 44, "#FFFFFF", 4, bold=True, best=True)],
                                     oid=text_id)])]}
    write(VIEWS + "/Warning.prefab.json", toast)


# ---------------------------------------------------------------- debug console

def debug_view():
    vid = 2
    panel, log_text, scroll, viewport, content, field, field_text, placeholder = (ids() for _ in range(8))
    log = node("LogText", rect((0, 1), (1, 1), pivot=(0.5, 1), size=(-40, 0), pos=(0, -10)),
               [text_comp("", 30, "#DCDCDC", 0, rich=True),
                {"$type": "ContentSizeFitter", "verticalFit": 2}], oid=log_text)
    log_content = node("Content", rect((0, 1), (1, 1), pivot=(0.5, 1)),
                       [{"$type": "VerticalLayoutGroup", "childControlWidth": True, "childControlHeight": True,
                         "childForceExpandWidth": True, "childForceExpandHeight": False},
                        {"$type": "ContentSizeFitter", "verticalFit": 2}], [log], oid=content)
    log["transform"] = rect((0, 1), (1, 1), pivot=(0.5, 1))
    log_view = node("Viewport", stretch(), [{"$type": "Image", "color": [1, 1, 1, 0.01], "raycastTarget": True},
                                            {"$type": "RectMask2D"}], [log_content], oid=viewport)
    log_box = node("Log", rect((0, 0), (1, 1), size=(-40, -260), pos=(0, 60)),
                   [{"$type": "Image", "color": [0, 0, 0, 0.55], "raycastTarget": True},
                    {"$type": "ScrollRect", "content": {"$ref": content}, "viewport": {"$ref": viewport},
                     "horizontal": False, "vertical": True, "movementType": 2}], [log_view], oid=scroll)
    input_box = node("CommandInput", rect((0, 0), (1, 0), pivot=(0.5, 0), size=(-40, 110), pos=(0, 20)),
                     [{"$type": "Image", "$id": field + 1000, "color": [0.16, 0.17, 0.2, 1], "raycastTarget": True},
                      {"$type": "InputField", "textComponent": {"$ref": field_text},
                       "placeholder": {"$ref": placeholder}, "targetGraphic": {"$ref": field + 1000},
                       "onSubmit": [{"$ref": vid, "method": "EnterCommand"}]}],
                     [node("Placeholder", stretch(20), [text_comp("goto PullThePin_3", 38, "#6F7785", 3)],
                           oid=placeholder),
                      node("Text", stretch(20), [text_comp("", 38, "#FFFFFF", 3)], oid=field_text)], oid=field)
    console = node("ConsolePanel", rect((0, 0), (1, 1), size=(0, -300), pos=(0, -150)),
                   [{"$type": "Image", "color": [0.07, 0.08, 0.1, 0.94], "raycastTarget": True}],
                   [log_box, input_box], oid=panel, active=False)
    bar_button = lambda name, x, method, colour, caption: button(
        name, rect((0, 1), pivot=(0, 1), size=(240, 110), pos=(x, -40)), [(vid, method)], colour=colour,
        text_id=None, children=[plain("Label", caption, 40, stretch(10), colour="#FFFFFF", bold=True)],
        click_sound=11)
    bar = node("Card", rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 190)),
               [{"$type": "Image", "color": [0.07, 0.08, 0.1, 0.9], "raycastTarget": True}],
               [bar_button("ConsoleButton", 30, "ToggleConsole", BLUE, "Console"),
                bar_button("HUDButton", 290, "ToggleHUD", ORANGE, "HUD"),
                bar_button("ResetButton", 550, "ResetGame", RED, "Reset"),
                button("CloseButton", rect((1, 1), pivot=(1, 1), size=(110, 110), pos=(-30, -40)),
                       [(vid, "OnClose")], colour="#555B66", sprite={"$asset": "Textures/Generated/Shapes/circle"},
                       click_sound=12, children=[plain("Cross", "✕", 56, stretch(), colour="#FFFFFF", bold=True)])])
    view = {"$type": "DebugView", "$id": vid, "logText": {"$ref": log_text}, "commandInput": {"$ref": field},
            "consolePanel": {"$ref": panel}, "logScrollRect": {"$ref": scroll}}
    root = view_root("Debug", view, [bar, console], pop_sound=False)
    write(VIEWS + "/Debug.prefab.json", root)


def sign_in_chooser_view():
    """Debug builds: which account a simulated sign-in provider returns (typed, or the configured one)."""
    vid = 2
    provider, field, field_text, placeholder = (ids() for _ in range(4))
    input_box = node("AccountInput", rect(size=(760, 120), pos=(0, 20)),
                     [{"$type": "Image", "$id": field + 1000, "sprite": ROUND, "type": 1, "color": "#FFFFFF",
                       "raycastTarget": True},
                      {"$type": "InputField", "textComponent": {"$ref": field_text},
                       "placeholder": {"$ref": placeholder}, "targetGraphic": {"$ref": field + 1000},
                       "onSubmit": [{"$ref": vid, "method": "OnChoose"}]}],
                     [node("Placeholder", stretch(24), [text_comp("player@example.com", 40, MUTED, 3)],
                           oid=placeholder),
                      node("Text", stretch(24), [text_comp("", 40, INK, 3)], oid=field_text)], oid=field)
    choice = lambda name, x, method, colour, caption: button(
        name, rect(size=(360, 130), pos=(x, -190)), [(vid, method)], colour=colour,
        children=[plain("Label", caption, 46, stretch(10), colour="#FFFFFF", bold=True)], click_sound=11)
    body = card((900, 640), [
        plain("Title", "Simulated sign-in", 54, rect((0.5, 1), pivot=(0.5, 1), size=(800, 90), pos=(0, -40)),
              bold=True),
        plain("Provider", "", 40, rect((0.5, 1), pivot=(0.5, 1), size=(800, 70), pos=(0, -140)), colour=MUTED,
              oid=provider),
        input_box,
        choice("ChooseButton", -195, "OnChoose", GREEN, "Sign in"),
        choice("CancelButton", 195, "OnCancel", RED, "Cancel"),
    ])
    view = {"$type": "SignInChooserView", "$id": vid, "providerText": {"$ref": provider},
            "accountInput": {"$ref": field}}
    root = view_root("SignInChooser", view, [dim(), body], pop_sound=False)
    write(VIEWS + "/SignInChooser.prefab.json", root)


# ---------------------------------------------------------------- cross-promotion tile

tile_ids = sg.Ids(9000)  # the tiles' own ids, apart from the views' running numbers


def write_tile_anims():
    write(COMMON + "/CrossPromoTile.controller.json", {
        "parameters": [{"name": "show", "type": "Trigger"}, {"name": "hide", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Show", "clip": COMMON + "/CrossPromoTileShow"},
                               {"name": "Hide", "clip": COMMON + "/CrossPromoTileHide"}],
                    "transitions": [
                        {"from": "Any State", "to": "Show", "canTransitionToSelf": True,
                         "conditions": [{"parameter": "show", "mode": "If"}]},
                        {"from": "Any State", "to": "Hide", "conditions": [{"parameter": "hide", "mode": "If"}]}]}]})
    write(COMMON + "/CrossPromoTileShow.anim.json", {
        "name": "CrossPromoTileShow", "wrapMode": "Clamp", "length": 0.3,
        "tracks": [{"property": "scale", "keys": [{"time": 0, "value": [0.6, 0.6, 1], "interpolation": "EaseOutBack"},
                                                  {"time": 0.3, "value": [1, 1, 1]}]}]})
    write(COMMON + "/CrossPromoTileHide.anim.json", {
        "name": "CrossPromoTileHide", "wrapMode": "Clamp", "length": 0.15,
        "tracks": [{"property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]},
                                                  {"time": 0.15, "value": [0.6, 0.6, 1]}]}]})


def native_ad_panel():
    """The native ad's layout (advertiser, social line, body, sponsored mark, media, icon, action button);
    a tile with campaign content keeps it hidden."""
    t = tile_ids
    adv, social, body, sponsored, media, icon, cta, cta_img = (t() for _ in range(8))
    small = lambda name, oid, tr, size, colour=INK, align=3: node(name, tr, [dict(
        text_comp("", size, colour, align, best=True), **{"$id": oid})])
    return node("NativeAdPanel", stretch(), [
        {"$type": "Image", "sprite": ROUND, "type": 1, "color": "#FFFFFF", "raycastTarget": False},
        {"$type": "LumaFox.NativeAdPanel", "advertiserName": {"$ref": adv}, "socialContext": {"$ref": social},
         "body": {"$ref": body}, "sponsored": {"$ref": sponsored}, "mediaView": {"$ref": media},
         "iconImage": {"$ref": icon}, "callToActionButton": {"$ref": cta}}], [
        node("Icon", rect((0, 1), pivot=(0, 1), size=(64, 64), pos=(10, -10)),
             [{"$type": "RawImage", "$id": icon, "color": [1, 1, 1, 1], "raycastTarget": False}]),
        small("Advertiser", adv, rect((0, 1), (1, 1), pivot=(0, 1), size=(-90, 36), pos=(84, -8)), 26),
        small("Sponsored", sponsored, rect((0, 1), (1, 1), pivot=(0, 1), size=(-90, 28), pos=(84, -44)), 20, MUTED),
        node("Media", rect((0, 0), (1, 1), size=(-20, -150), pos=(0, 10)),
             [{"$type": "RawImage", "color": [1, 1, 1, 1], "raycastTarget": False}], oid=media),
        small("Body", body, rect((0, 0), (1, 0), pivot=(0.5, 0), size=(-20, 40), pos=(0, 56)), 22),
        small("SocialContext", social, rect((0, 0), (0.5, 0), pivot=(0, 0), size=(-10, 40), pos=(10, 10)), 20, MUTED),
        node("CallToAction", rect((1, 0), pivot=(1, 0), size=(160, 44), pos=(-10, 8)),
             [{"$type": "Image", "$id": cta_img, "sprite": PILL, "type": 1, "color": GREEN, "raycastTarget": True},
              {"$type": "Button", "$id": cta, "targetGraphic": {"$ref": cta_img}, "onClick": []}]),
    ], oid=t(), active=False)


def cross_promo_tile(promo_id, promo_img, transform, oid=None, vertical=False, active=True):
    """A promotion tile: the campaign's animated picture and the promoted game's name on the normal panel,
    the native-ad panel beside it, and the animator of its show and hide."""
    t = tile_ids
    name_id, normal_id, native_id, anim_id = t(), t(), t(), t()
    if vertical:
        picture_tr = rect((0, 1), (1, 1), pivot=(0.5, 1), size=(-24, 0), pos=(0, -12))
        picture_tr["sizeDelta"][1] = transform["sizeDelta"][0] - 24
        name_tr = rect((0, 0), (1, 0), pivot=(0.5, 0), size=(-20, transform["sizeDelta"][1] - picture_tr["sizeDelta"][1] - 30),
                       pos=(0, 8))
    else:
        side = transform["sizeDelta"][1] - 24
        picture_tr = rect((0, 0.5), pivot=(0, 0.5), size=(side, side), pos=(12, 0))
        name_tr = rect((0, 0), (1, 1), pivot=(0, 0.5), size=(-side - 44, -20), pos=(side + 28, 0))
        name_tr["anchorMax"] = [1, 1]
        name_tr["pivot"] = [0, 0.5]
        name_tr["anchoredPosition"] = [side + 28, 0]
    normal = node("NormalPanel", stretch(), [
        {"$type": "Image", "sprite": ROUND, "type": 1, "color": "#FFFFFF", "raycastTarget": False},
        {"$type": "Shadow", "effectColor": [0, 0, 0, 0.2], "effectDistance": [0, -5]}], [
        node("Picture", picture_tr, [{"$type": "RawImage", "$id": promo_img, "color": [1, 1, 1, 1],
                                      "raycastTarget": True}]),
        node("GameName", name_tr, [dict(text_comp("", 40, INK, 4, bold=True, best=True), **{"$id": name_id})]),
    ], oid=normal_id)
    native = native_ad_panel()
    native["id"] = native_id
    native_comp = native["components"][1]
    native_comp["$id"] = t()
    tile = node("CrossPromo", transform, [
        {"$type": "Animator", "$id": anim_id, "controller": {"$asset": COMMON + "/CrossPromoTile"}},
        {"$type": "LumaFox.CrossPromoButton", "$id": promo_id, "image": {"$ref": promo_img},
         "GameName": {"$ref": name_id}, "animator": {"$ref": anim_id}, "normalPanel": {"$ref": normal_id},
         "nativeAdPanel": {"$ref": native_comp["$id"]}},
        {"$type": "Button", "targetGraphic": {"$ref": promo_img},
         "onClick": [{"$ref": promo_id, "method": "OnButtonPressed"}]}], [normal, native], oid=oid, active=active)
    return tile


def loading_indicator():
    """The spinner over the view while the loading channel says a sign-in (or a video) runs."""
    t = tile_ids
    panel, spinner, comp = t(), t(), t()
    return node("LoadingIndicator", stretch(), [
        {"$type": "LoadingIndicator", "$id": comp, "panel": {"$ref": panel}, "spinner": {"$ref": spinner}},
        {"$type": "LumaFox.BoolEventListener", "Event": {"$asset": LOADING_EVENT},
         "Response": [{"$ref": comp, "method": "Show"}]}], [
        node("Panel", stretch(), [{"$type": "Image", "color": [0, 0, 0, 0.45], "raycastTarget": True}], [
            node("Spinner", rect(size=(180, 180)), [{"$type": "Image", "sprite": {"$asset": COMMON + "/Ring"},
                                                     "color": "#FFFFFF", "raycastTarget": False}], oid=spinner),
        ], oid=panel, active=False)])


def shop_view_tile():
    """The reward screen's promotion tile: one object of its own at the end of the shop view's root, so the
    rest of that template is left as it is."""
    path = os.path.join(ROOT, VIEWS, "ShopView.prefab.json")
    with open(path, encoding="utf-8") as f:
        shop = json.load(f)
    root = next(c for c in shop["children"] if c["name"] == "Root")
    root["children"] = [c for c in root["children"] if c["name"] != "CrossPromo"]
    promo_id, promo_img = 8001, 8002
    root["children"].append(cross_promo_tile(promo_id, promo_img,
                                             rect((0, 0.5), pivot=(0, 0.5), size=(300, 360), pos=(40, -40)),
                                             oid=8000, vertical=True, active=False))
    view = next(c for c in shop["components"] if c["$type"] == "ShopView")
    view["crossPromoButton"] = {"$ref": promo_id}
    sg.write(path, shop, ascii=False)


# ---------------------------------------------------------------- views no code opens

def att_view():
    """The tracking-permission pre-prompt: why the game asks, and a next button."""
    vid = 2
    context1 = ids()
    children = [
        node("Icon", rect((0.5, 1), pivot=(0.5, 1), size=(200, 200), pos=(0, -60)),
             [{"$type": "Image", "sprite": {"$asset": "Textures/Generated/Icons/star"}, "preserveAspect": True,
               "color": [1, 1, 1, 1], "raycastTarget": False}]),
        label("Title", "UI_ATT_TITLE", 64, rect((0.5, 1), pivot=(0.5, 1), size=(780, 120), pos=(0, -280)), bold=True),
        node("Context1", rect((0.5, 1), pivot=(0.5, 1), size=(780, 200), pos=(0, -410)),
             [text_comp("", 42, INK, 4, best=True)], oid=context1),
        label("Context2", "UI_ATT_CONTEXT_2", 38, rect((0.5, 1), pivot=(0.5, 1), size=(780, 220), pos=(0, -620)),
              colour=MUTED),
        button("NextButton", rect((0.5, 0), pivot=(0.5, 0), size=(560, 150), pos=(0, 70)),
               [(vid, "OnNextButtonPressed")], text_id="UI_ATT_NEXT", text_size=60),
    ]
    view = {"$type": "ATTView", "$id": vid, "attContext1": {"$ref": context1}}
    write(VIEWS + "/ATTView.prefab.json", view_root("ATTView", view, [dim(), card((900, 1100), children)]))


def general_hud():
    """A plain level HUD: a counter, a hint line, and the win or lose icon of the in-game view."""
    vid = 2
    content, counter, counter_text, hint, hint_text, icon_root, icon_anim, icon_comp, icon_img, caption = (
        ids() for _ in range(10))
    tracker = node("TargetUpdater", rect((0.5, 1), pivot=(0.5, 1), size=(260, 96), pos=(0, -200)),
                   [{"$type": "Animator", "$id": counter + 1000, "controller": {"$asset": "UI/Widgets/TargetUpdater"}},
                    {"$type": "LumaFox.TargetUpdater", "$id": counter, "content": {"$ref": counter_text},
                     "animator": {"$ref": counter + 1000}, "maxTarget": 4}],
                   [node("Panel", stretch(), [{"$type": "Image", "sprite": PILL, "type": 1,
                                               "color": [0, 0, 0, 0.45], "raycastTarget": False}],
                         [node("Content", stretch(),
                               [dict(text_comp("0/4", 52, "#FFFFFF", 4, bold=True), **{"$id": counter_text})])])])
    tracker["children"][0]["transform"]["scale"] = [0, 0, 0]
    hint_pill = node("Hint", rect((0.5, 0), pivot=(0.5, 0), size=(900, 130), pos=(0, 330)),
                     [{"$type": "Image", "sprite": PILL, "type": 1, "color": [0.1, 0.1, 0.12, 0.8],
                       "raycastTarget": False}],
                     [node("Text", stretch(30), [dict(text_comp("", 44, "#FFFFFF", 4, bold=True, best=True),
                                                       **{"$id": hint_text})])], oid=hint, active=False)
    body = node("Card", stretch(), children=[tracker, hint_pill], oid=content)
    icon = node("ResultIcon", rect(size=(440, 440), pos=(0, 120)),
                [{"$type": "Animator", "$id": icon_anim, "controller": {"$asset": "UI/Views/GameView/ResultIcon"}},
                 {"$type": "ResultIcon", "$id": icon_comp,
                  "winIcons": [{"$asset": "Textures/Generated/Icons/star"},
                               {"$asset": "Textures/Generated/MiniGame/Emoji/happy"}],
                  "loseIcons": [{"$asset": "Textures/Generated/MiniGame/Emoji/sad"},
                                {"$asset": "Textures/Generated/MiniGame/Emoji/angry"}],
                  "animator": {"$ref": icon_anim}, "icon": {"$ref": icon_img}, "caption": {"$ref": caption}}],
                [node("Glow", stretch(-40), [{"$type": "Image", "color": [1, 1, 1, 0.35],
                                              "sprite": {"$asset": "Textures/Generated/Shapes/circle"},
                                              "raycastTarget": False}]),
                 node("Disc", stretch(), [{"$type": "Image", "color": [0.12, 0.16, 0.27, 0.85],
                                           "sprite": {"$asset": "Textures/Generated/Shapes/circle"},
                                           "raycastTarget": False}]),
                 node("Icon", stretch(60), [{"$type": "Image", "$id": icon_img, "color": "#FFFFFF",
                                             "sprite": {"$asset": "Textures/Generated/Icons/star"},
                                             "raycastTarget": False, "preserveAspect": True}]),
                 node("Caption", rect((0.5, 0), pivot=(0.5, 1), size=(900, 150), pos=(0, -20)),
                      [dict(text_comp("", 84, "#FFFFFF", 4, bold=True, best=True), **{"$id": caption}),
                       {"$type": "Shadow", "effectColor": [0, 0, 0, 0.5], "effectDistance": [4, -4]}])],
                oid=icon_root, active=False)
    view = {"$type": "GeneralHUD", "$id": vid, "content": {"$ref": content}, "resultIcon": {"$ref": icon_comp},
            "targetUpdater": {"$ref": counter}, "hintObject": {"$ref": hint}, "hintText": {"$ref": hint_text}}
    here = VIEWS + "/GeneralHUD"
    write(here + "/HUD.controller.json", {
        "parameters": [{"name": "Show", "type": "Trigger"}, {"name": "Hide", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Show", "clip": here + "/HUDShow"},
                               {"name": "Hide", "clip": here + "/HUDHide"}],
                    "transitions": [
                        {"from": "Any State", "to": "Show", "conditions": [{"parameter": "Show", "mode": "If"}]},
                        {"from": "Any State", "to": "Hide", "conditions": [{"parameter": "Hide", "mode": "If"}]}]}]})
    for clip, a, b in (("HUDShow", 0, 1), ("HUDHide", 1, 0)):
        phase = "Show" if clip == "HUDShow" else "Hide"
        write(here + "/" + clip + ".anim.json", {
            "name": clip, "wrapMode": "Clamp", "length": 0.2,
            "tracks": [{"component": "CanvasGroup", "property": "alpha",
                        "keys": [{"time": 0, "value": a}, {"time": 0.2, "value": b}]}],
            "events": [{"time": 0, "function": "OnStartPlayingAnim" + phase},
                       {"time": 0.2, "function": "OnEndPlayingAnim" + phase}]})
    root = view_root("GeneralHUD", view, [body, icon], pop_sound=False)
    root["components"][0]["controller"] = {"$asset": here + "/HUD"}
    root["components"][1]["blocksRaycasts"] = False
    write(VIEWS + "/GeneralHUD.prefab.json", root)


def result_view():
    """The earlier end-of-level view: praise, an end-text bubble, a promotion tile, next and settings."""
    vid = 2
    phrase, bubble_anim, bubble_text, next_id, promo_id, promo_img = (ids() for _ in range(6))
    here = VIEWS + "/ResultView"
    write(here + "/EndText.controller.json", {
        "parameters": [{"name": "show", "type": "Trigger"}, {"name": "hide", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "defaultState": "Hidden",
                    "states": [{"name": "Hidden", "clip": here + "/EndTextHidden"},
                               {"name": "Show", "clip": here + "/EndTextShow"},
                               {"name": "Hide", "clip": here + "/EndTextHide"}],
                    "transitions": [
                        {"from": "Any State", "to": "Show", "canTransitionToSelf": True,
                         "conditions": [{"parameter": "show", "mode": "If"}]},
                        {"from": "Any State", "to": "Hide", "conditions": [{"parameter": "hide", "mode": "If"}]}]}]})
    write(here + "/EndTextHidden.anim.json", {
        "name": "EndTextHidden", "wrapMode": "Clamp", "length": 0.1,
        "tracks": [{"property": "scale", "keys": [{"time": 0, "value": [0, 0, 1]}]}]})
    write(here + "/EndTextShow.anim.json", {
        "name": "EndTextShow", "wrapMode": "Clamp", "length": 0.35,
        "tracks": [{"property": "scale", "keys": [{"time": 0, "value": [0, 0, 1], "interpolation": "EaseOutBack"},
                                                  {"time": 0.35, "value": [1, 1, 1]}]}]})
    write(here + "/EndTextHide.anim.json", {
        "name": "EndTextHide", "wrapMode": "Clamp", "length": 0.2,
        "tracks": [{"property": "scale", "keys": [{"time": 0, "value": [1, 1, 1], "interpolation": "EaseInQuad"},
                                                  {"time": 0.2, "value": [0, 0, 1]}]}]})
    bubble = node("EndTextBubble", rect((0.5, 1), pivot=(0.5, 0), size=(760, 190), pos=(0, -470)),
                  [{"$type": "Animator", "$id": bubble_anim, "controller": {"$asset": here + "/EndText"}},
                   {"$type": "Image", "sprite": ROUND, "type": 1, "color": "#FFFFFF", "raycastTarget": False},
                   {"$type": "Shadow", "effectColor": [0, 0, 0, 0.18], "effectDistance": [0, -6]}],
                  [node("Text", stretch(24), [dict(text_comp("", 46, INK, 4, bold=True, best=True),
                                                    **{"$id": bubble_text})])])
    bubble["transform"]["scale"] = [0, 0, 1]
    tile = cross_promo_tile(promo_id, promo_img, rect((0.5, 0), pivot=(0.5, 0), size=(320, 380), pos=(0, 260)),
                            vertical=True)
    children = [
        node("Phrase", rect((0.5, 1), pivot=(0.5, 1), size=(820, 150), pos=(0, -70)),
             [dict(text_comp("", 84, ORANGE, 4, bold=True, best=True), **{"$id": phrase}),
              {"$type": "Shadow", "effectColor": [0.6, 0.35, 0, 0.35], "effectDistance": [4, -4]}]),
        stars(),
        bubble,
        tile,
        button("NextButton", rect((0.5, 0), pivot=(0.5, 0), size=(600, 150), pos=(0, 70)),
               [(vid, "OnNextButtonPressed")], text_id="UI_NEXT", text_size=60, oid=next_id, click_sound=11),
        button("SettingButton", rect((0, 1), pivot=(0.5, 0.5), size=(110, 110), pos=(20, -20)),
               [(vid, "OnSettingButtonPressed")], colour=BLUE,
               sprite={"$asset": "Textures/Generated/Shapes/circle"}, click_sound=11,
               children=[plain("Gear", "⚙", 60, stretch(), colour="#FFFFFF", bold=True)]),
    ]
    view = {"$type": "ResultView", "$id": vid, "endingPhrase": {"$ref": phrase},
            "endTextAnimator": {"$ref": bubble_anim}, "endText": {"$ref": bubble_text}, "nextButton": {"$ref": next_id},
            "crossPromoButton": {"$ref": promo_id}}
    write(VIEWS + "/ResultView.prefab.json",
          view_root("ResultView", view, [dim(), card((920, 1500), children)]))


# ---------------------------------------------------------------- the simulated ad service's debugging screen

def mediation_debugger():
    """The simulated ad service's own screen: its state, one row per ad unit with its state, and the two
    buttons that make a unit ready or make its loads fail. A root canvas of its own, above the ads."""
    t = sg.Ids(1)
    screen, summary, rows, row, row_name, row_state, ready, ready_img, fail, fail_img, close_img = (
        t() for _ in range(11))
    small_button = lambda name, oid, img, x, colour, caption: node(
        name, rect((1, 0.5), pivot=(1, 0.5), size=(170, 100), pos=(x, 0)),
        [{"$type": "Image", "$id": img, "sprite": PILL, "type": 1, "color": colour, "raycastTarget": True},
         {"$type": "Button", "$id": oid, "targetGraphic": {"$ref": img}, "onClick": []}],
        [plain("Label", caption, 38, stretch(8), colour="#FFFFFF", bold=True)])
    row_node = node("UnitRow", rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 150)), [
        {"$type": "Image", "sprite": ROUND, "type": 1, "color": [1, 1, 1, 0.07], "raycastTarget": False},
        {"$type": "LayoutElement", "preferredHeight": 150, "minHeight": 150},
        {"$type": "LumaFox.SimulatedAdUnitRow", "unitName": {"$ref": row_name}, "stateText": {"$ref": row_state},
         "readyButton": {"$ref": ready}, "failButton": {"$ref": fail}}], [
        node("Name", rect((0, 0), (0, 1), pivot=(0, 0.5), size=(360, -20), pos=(24, 0)),
             [dict(text_comp("", 34, "#FFFFFF", 3, best=True), **{"$id": row_name})]),
        node("State", rect((0, 0), (0, 1), pivot=(0, 0.5), size=(190, -20), pos=(390, 0)),
             [dict(text_comp("", 36, "#9AA0A8", 4, bold=True, best=True), **{"$id": row_state})]),
        small_button("ReadyButton", ready, ready_img, -200, GREEN, "Ready"),
        small_button("FailButton", fail, fail_img, -16, RED, "Fail"),
    ], oid=row, active=False)
    body = node("Card", rect((0, 0), (1, 1), size=(-60, -200), pos=(0, 0)),
                [{"$type": "Image", "sprite": ROUND, "type": 1, "color": "#1E2433", "raycastTarget": True}], [
        plain("Title", "Mediation debugger (simulated)", 44, rect((0, 1), (1, 1), pivot=(0.5, 1), size=(-200, 100),
                                                                 pos=(-40, -30)), colour="#FFFFFF", bold=True),
        node("Summary", rect((0, 1), (1, 1), pivot=(0.5, 1), size=(-80, 120), pos=(0, -130)),
             [dict(text_comp("", 36, "#C8CDD6", 3), **{"$id": summary})]),
        plain("Header", "Ad units", 40, rect((0, 1), (1, 1), pivot=(0.5, 1), size=(-80, 60), pos=(0, -260)),
              colour="#8A93A3", align=3, bold=True),
        node("Units", rect((0, 0), (1, 1), size=(-60, -380), pos=(0, -160)),
             [{"$type": "VerticalLayoutGroup", "spacing": 16, "childControlWidth": True, "childControlHeight": True,
               "childForceExpandWidth": True, "childForceExpandHeight": False}], [row_node], oid=rows),
        node("CloseButton", rect((1, 1), pivot=(1, 1), size=(110, 110), pos=(-20, -20)),
             [{"$type": "Image", "$id": close_img, "sprite": {"$asset": "Textures/Generated/Shapes/circle"},
               "color": "#555B66", "raycastTarget": True},
              {"$type": "Button", "targetGraphic": {"$ref": close_img},
               "onClick": [{"$ref": screen, "method": "Close"}]}],
             [plain("Cross", "✕", 56, stretch(), colour="#FFFFFF", bold=True)]),
    ])
    root = {"id": 1000, "name": "SimulatedMediationDebugger", "layer": "UI", "transform": stretch(),
            "components": [{"$type": "Canvas", "renderMode": 0, "sortingOrder": 110},
                           {"$type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920],
                            "matchWidthOrHeight": 0.5},
                           {"$type": "GraphicRaycaster"},
                           {"$type": "LumaFox.SimulatedMediationDebugger", "$id": screen,
                            "summary": {"$ref": summary}, "rowTemplate": {"$ref": row}, "rowsParent": {"$ref": rows}}],
            "children": [node("Dim", stretch(), [{"$type": "Image", "color": [0.03, 0.04, 0.07, 0.92],
                                                                                  "raycastTarget": True}]), body]}
    write("UI/Ads/SimulatedMediationDebugger.prefab.json", root)


if __name__ == "__main__":
    common()
    write_tile_anims()
    age_view()
    rate_view()
    update_view()
    setting_view()
    languages_view()
    merge_view()
    warning()
    debug_view()
    sign_in_chooser_view()
    att_view()
    general_hud()
    result_view()
    shop_view_tile()
    mediation_debugger()
    print("view templates written under", os.path.normpath(ROOT))
